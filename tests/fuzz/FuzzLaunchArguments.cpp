// A start's arguments as typed or passed by another program: one argument a line, read as
// command URLs, file URLs and paths; each command URL then names its command.
#include <QString>
#include <QStringList>
#include <QUrl>

#include "FuzzSupport.h"
#include "app/commands/LaunchArguments.h"
#include "app/commands/URLCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                           static_cast<qsizetype>(size));
    const auto parsed = app::LaunchArguments::parse(text.split(u'\n'), QStringLiteral("/tmp"));
    for (const QUrl& url : parsed.urls) (void)app::urlCommand(url);
    (void)app::LaunchArguments::acceptForwarded(parsed.forwarded());
    return 0;
}
