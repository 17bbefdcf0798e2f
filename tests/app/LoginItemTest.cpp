#include "app/LoginItem.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempStorage.h"

namespace app {
namespace {

using settings::LoginItemStatus;

class LoginItemTest : public testing_support::TempStorage {};

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(LoginItemTest, TurningOnWritesTheEntryAndOffRemovesIt) {
    LoginItem item(root() / "autostart", "/opt/Kestrel Capture/kestrelcapture");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(item.setEnabled(true), std::nullopt);  // the folder is made
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_NE(contents(item.entryFile()).find("Exec=\"/opt/Kestrel Capture/kestrelcapture\" --background\n"),
              std::string::npos);
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(item.setEnabled(false), std::nullopt);  // already gone: no failure
}

TEST_F(LoginItemTest, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
    LoginItem item(root(), "/usr/bin/kestrelcapture");
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        writeFile(item.entryFile(), std::string("[Desktop Entry]\n") + line + "\n");
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered) << line;
    }
}

TEST_F(LoginItemTest, ThePathIsOneQuotedArgumentWhateverItHolds) {
    // Quote, dollar, backtick and backslash are escaped (and the backslash escaped again for
    // the string value); a percent sign is doubled so it is no field code.
    const std::string text = LoginItem::entryText("/a\"b$c`d\\e%f/kc");
    EXPECT_NE(text.find("Exec=\"/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f/kc\" --background\n"), std::string::npos) << text;
}

TEST_F(LoginItemTest, AFailureIsReportedNotSwallowed) {
    writeFile(root() / "blocker", "a file where the folder should be");
    LoginItem item(root() / "blocker", "/usr/bin/kestrelcapture");
    EXPECT_TRUE(item.setEnabled(true).has_value());
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    LoginItem multiline(root() / "autostart", "/tmp/x\nExec=evil");
    EXPECT_TRUE(multiline.setEnabled(true).has_value());
    EXPECT_EQ(multiline.status(), LoginItemStatus::notRegistered);
}

}  // namespace
}  // namespace app
