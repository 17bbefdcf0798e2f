#include "app/DesktopPresence.h"

#include <string>
#include <vector>

#include <QMenu>
#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "notch/NotchPresenterOnFakes.h"
#include "platform/fake/FakeDesktopSettings.h"
#include "platform/fake/FakeStatusItem.h"
#include "platform/fake/FakeUpdater.h"

namespace app {
namespace {

// The tray item with the real menu, on fakes: what a right click offers and where its entries
// lead.
class DesktopPresenceTest : public ::testing::Test, public notch::NotchPresenterOnFakes {
protected:
    DesktopPresenceTest() {
        screens.setScreens({{.displayID = 1, .name = "DP-1", .frame = {0, 0, 1920, 1080},
                             .visibleFrame = {0, 0, 1920, 1050}}});
        defaults.setString(settings::surfacePlacement.key, "notch");
        presence.installMenuBarItem();
    }

    QAction* entry(const QString& title) {
        statusItem.click(platform::StatusItem::Click::secondary, QPoint(1900, 1060));
        QMenu* menu = presence.menuBarItem().openMenu();
        if (!menu) return nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == title) return action;
        }
        return nullptr;
    }

    platform::FakeStatusItem statusItem;
    platform::FakeDesktopSettings desktop;
    platform::FakeUpdater updater;
    std::vector<std::string> calls;
    DesktopPresence presence{{
        .defaults = defaults,
        .clock = clock,
        .scheduler = clock,
        .screens = lookup,
        .notch = presenter,
        .statusItem = statusItem,
        .desktopSettings = desktop,
        .updater = updater,
        .captureTitle = [] { return std::string("Capture"); },
        .toggleCapture = [this] { calls.push_back("toggle"); },
        .recordScreen = [this] { calls.push_back("record"); },
        .currentShortcut = [] { return shortcuts::HotkeyShortcut::defaultShortcut(); },
        .recentItems = [] { return std::vector<library::ScreenshotHistoryItem>{}; },
        .openRecent = [](const library::ScreenshotHistoryItem&) {},
        .quit = [this] { calls.push_back("quit"); },
        .isCaptureOverlayActive = [] { return false; },
        .refreshLibrary = [] {},
    }};
};

TEST_F(DesktopPresenceTest, TheTrayMenuReachesTheCapturesAndQuits) {
    QAction* capture = entry("Capture");
    ASSERT_TRUE(capture);
    capture->trigger();
    entry("Record Screen")->trigger();
    entry("Quit Kestrel Capture")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"toggle", "record", "quit"}));
}

TEST_F(DesktopPresenceTest, LibraryAndSettingsOpenInTheNotch) {
    entry("All Captures")->trigger();
    ASSERT_TRUE(presenter.expanded());
    EXPECT_EQ(presenter.expanded()->kind(), notch::NotchSurface::Case::library);

    entry("Settings\u2026")->trigger();
    ASSERT_TRUE(presenter.expanded());
    EXPECT_EQ(presenter.expanded()->kind(), notch::NotchSurface::Case::settings);
}

TEST_F(DesktopPresenceTest, TheUpdaterOffersNoCheckUntilTheServiceDoes) {
    presence.startUpdater();
    EXPECT_EQ(updater.starts, 1);
    EXPECT_FALSE(presence.updater().canCheckForUpdates());
}

}  // namespace
}  // namespace app
