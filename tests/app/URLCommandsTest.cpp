#include "app/commands/URLCommands.h"

#include <optional>

#include <QUrl>
#include <gtest/gtest.h>

namespace {

using capture::URLCommand;

struct Case {
    const char* url;
    bool isCommand;
    std::optional<URLCommand> command;
};

// Scheme and host compare in lower case and exactly; nothing after the host is read.
const Case kCases[] = {
    {"kestrelcapture://capture", true, URLCommand::capture},
    {"kestrelcapture://record", true, URLCommand::record},
    {"kestrelcapture://stop", true, URLCommand::stop},
    {"kestrelcapture://toggle", true, URLCommand::toggle},
    {"kestrelcapture://library", true, URLCommand::library},
    {"KESTRELCAPTURE://LIBRARY", true, URLCommand::library},
    {"KestrelCapture://Record/anything?x=1#part", true, URLCommand::record},
    {"kestrelcapture://user@stop:8080/path", true, URLCommand::stop},
    {"kestrelcapture://snap", true, std::nullopt},
    {"kestrelcapture://capture2", true, std::nullopt},
    {"kestrelcapture://captur", true, std::nullopt},
    // No host at all: a command URL that names nothing, never a file.
    {"kestrelcapture:capture", true, std::nullopt},
    {"kestrelcapture://", true, std::nullopt},
    {"kestrelcapture:///library", true, std::nullopt},
    {"https://library", false, std::nullopt},
    {"file:///home/me/library", false, std::nullopt},
};

TEST(URLCommandsTest, RoutesOnlyTheFiveHostNames) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(app::isCommandURL(url), c.isCommand);
        EXPECT_EQ(app::urlCommand(url), c.command);
    }
}

}  // namespace
