#include "preview/view/PreviewWindowPlacement.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "platform/ScreenLookup.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeWindowShape.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"
#include "support/QtTestApplication.h"

namespace preview {
namespace {

platform::Screen screen(std::uint32_t id, QRectF frame, QRectF visible) {
    return {.displayID = id,
            .name = "DP-" + std::to_string(id),
            .frame = frame,
            .visibleFrame = visible};
}

class PreviewWindowPlacementViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        screens.setScreens({
            screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040.4}),
            screen(2, {1920, 0, 2560, 1440}, {1920.5, 30, 2559.2, 1410}),
        });
        screens.setPointerLocation({100, 100});
    }

    platform::FakeScreenProvider screens;
    platform::ScreenLookup lookup{screens};
    foundation::FakeClock clock;
    platform::FakeWindowShape windowShape;
    PreviewWindowPlacement placement{lookup, clock, &windowShape};
};

TEST_F(PreviewWindowPlacementViewTest, fitsThePanelToTheTargetDisplayOrTheScreenInUse) {
    QWidget panel;
    placement.attach(&panel);
    // No target: the screen under the pointer (no other program is in front).
    EXPECT_EQ(panel.geometry(), QRect(0, 0, 1920, 1041));  // rounded outward

    placement.setTargetDisplayID(2);
    placement.place();
    EXPECT_EQ(panel.geometry(), QRect(1920, 30, 2560, 1410));

    // The display is unplugged: back to the screen the user works on.
    screens.setScreens({screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040})});
    placement.place();
    EXPECT_EQ(panel.geometry(), QRect(0, 0, 1920, 1040));
}

TEST_F(PreviewWindowPlacementViewTest, anEmptyUsableAreaLeavesTheFrameAlone) {
    QWidget panel;
    panel.setGeometry(10, 10, 300, 200);
    screens.setScreens({screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 0})});
    placement.attach(&panel);
    EXPECT_EQ(panel.geometry(), QRect(10, 10, 300, 200));
}

TEST_F(PreviewWindowPlacementViewTest, bringsThePanelForwardAgainLaterAndForgetsAReleasedPanel) {
    auto panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    placement.attach(panel.get());
    placement.bringToFront();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    panel->hide();
    placement.bringToFrontAfterDelays();
    clock.advance(PreviewWindowPlacement::kFirstRefront);
    EXPECT_TRUE(panel->isVisible());

    // Released before the second delay: nothing is left to place.
    panel.reset();
    clock.advance(PreviewWindowPlacement::kSecondRefront);
    EXPECT_EQ(placement.previewWindow(), nullptr);
}

// Own windows and what captures may show of them --------------------------------------------

class PreviewWindowCaptureExclusionViewTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ensureApplication(); }

    // A shown top-level window, so it has an id in the window system.
    std::unique_ptr<QWidget> window() {
        auto made = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        made->setGeometry(0, 0, 10, 10);
        made->show();
        return made;
    }

    platform::Defaults defaults;
    foundation::FakeClock clock;
    int reapplied = 0;
    PreviewWindowCaptureExclusion registry{defaults, clock, [this] { ++reapplied; }};
};

TEST_F(PreviewWindowCaptureExclusionViewTest, recordingsAndScreenshotsLeaveOutWhatTheRulesSay) {
    auto panel = window();      // preview panel
    auto notch = window();      // notch, at the moment a screenshot window
    auto countdown = window();  // always hidden
    registry.registerWindow(panel.get(), false);
    registry.registerWindow(notch.get());
    registry.registerWindow(countdown.get(), true);
    registry.setScreenshotWindow(notch.get(), true);
    const auto id = [](const std::unique_ptr<QWidget>& w) {
        return static_cast<std::uint32_t>(w->winId());
    };

    struct Case {
        bool showsOwnControls;
        std::set<std::uint32_t> recording;
        std::set<std::uint32_t> screenshot;
        WindowSharingType panelSharing;
    };
    // On, then off again: each is a change of the setting.
    const std::vector<Case> cases{
        {true, {id(countdown)}, {id(panel), id(countdown)}, WindowSharingType::readOnly},
        {false,
         {id(panel), id(notch), id(countdown)},
         {id(panel), id(countdown)},
         WindowSharingType::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showsOwnControls);
        const int before = reapplied;
        defaults.setBool(settings::recordingShowsOwnControls.key,
                         c.showsOwnControls);
        // The change of the setting re-applies every rule and tells the recorder.
        EXPECT_EQ(reapplied, before + 1);
        EXPECT_EQ(registry.windowNumbersToExclude(true), c.recording);
        EXPECT_EQ(registry.windowNumbersToExclude(false), c.screenshot);
        EXPECT_EQ(registry.sharingType(panel.get()), c.panelSharing);
        EXPECT_EQ(registry.sharingType(notch.get()), WindowSharingType::readOnly);
        EXPECT_EQ(registry.sharingType(countdown.get()), WindowSharingType::none);
    }
    // A still capture takes off the screen only the registered windows it leaves out; a window
    // of ours the registry doesn't know (the Library) is captured like any other.
    EXPECT_TRUE(registry.keepsShownForScreenshot(*notch));
    EXPECT_FALSE(registry.keepsShownForScreenshot(*panel));
    QWidget unregistered;
    EXPECT_TRUE(registry.keepsShownForScreenshot(unregistered));
}

TEST_F(PreviewWindowCaptureExclusionViewTest, eachNewWindowIdReachesTheRecorderOnce) {
    auto panel = window();
    registry.registerWindow(panel.get(), false);
    registry.registerWindow(panel.get(), false);
    EXPECT_EQ(reapplied, 0);  // told on the next turn
    clock.advance(0);
    EXPECT_EQ(reapplied, 1);

    // A window without an id yet gets its rule but is not reported.
    QWidget hidden(nullptr, Qt::Tool);
    registry.registerWindow(&hidden, true);
    clock.advance(0);
    EXPECT_EQ(reapplied, 1);
    EXPECT_TRUE(registry.isRegistered(&hidden));
    EXPECT_TRUE(registry.windowNumbersToExclude(true).size() == 1);

    // A destroyed window drops out by itself.
    panel.reset();
    EXPECT_TRUE(registry.windowNumbersToExclude(true).empty());
}

}  // namespace
}  // namespace preview
