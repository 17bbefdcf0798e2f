#include "app/commands/LaunchArguments.h"

#include <gtest/gtest.h>

namespace {

using app::LaunchArguments;

TEST(LaunchArgumentsTest, SortsTheFlagCommandsAndFiles) {
    const auto parsed = LaunchArguments::parse(
        {"--background", "KESTRELCAPTURE://Library", "shots/a b.png", "../c.jpg", "/tmp/d.png",
         "file:///tmp/e%20f.png", "a:b.png", "https://example.com/x.png", "--unknown",
         "kestrelcapture:capture"},
        "/home/me/work");
    EXPECT_TRUE(parsed.startedInBackground);
    const std::vector<QUrl> expected{
        QUrl("KESTRELCAPTURE://Library"),
        QUrl::fromLocalFile("/home/me/work/shots/a b.png"),
        QUrl::fromLocalFile("/home/me/c.jpg"),
        QUrl::fromLocalFile("/tmp/d.png"),
        QUrl::fromLocalFile("/tmp/e f.png"),
        // A scheme nobody handles: a file name with a colon is taken as a URL only when it
        // is written as one; "a:b.png" has the form of a URL of scheme "a" and is dropped.
        QUrl("kestrelcapture:capture"),
    };
    EXPECT_EQ(parsed.urls, expected);
}

TEST(LaunchArgumentsTest, ThePlainStartIsNotInTheBackground) {
    const auto parsed = LaunchArguments::parse({}, "/");
    EXPECT_FALSE(parsed.startedInBackground);
    EXPECT_TRUE(parsed.urls.empty());
    EXPECT_TRUE(parsed.forwarded().isEmpty());
}

TEST(LaunchArgumentsTest, TheRunningInstanceTakesBackWhatWasForwarded) {
    const auto parsed = LaunchArguments::parse(
        {"kestrelcapture://record", "pictures/x y#1.png", "--background"}, "/home/me");
    EXPECT_EQ(parsed.forwarded().front(), "--background");
    const auto accepted = LaunchArguments::acceptForwarded(parsed.forwarded());
    EXPECT_EQ(accepted, parsed.urls);
    EXPECT_EQ(accepted[1].toLocalFile(), "/home/me/pictures/x y#1.png");
}

TEST(LaunchArgumentsTest, TheRunningInstanceDropsAnythingButCommandsAndAbsoluteFiles) {
    const auto accepted = LaunchArguments::acceptForwarded(
        {"https://example.com/a.png", "relative/a.png", "file:relative.png", "",
         "kestrelcapture://stop", "file:///tmp/a.png"});
    EXPECT_EQ(accepted, (std::vector<QUrl>{QUrl("kestrelcapture://stop"),
                                           QUrl::fromLocalFile("/tmp/a.png")}));
}

}  // namespace
