#include "app/MenuBarItem.h"

#include <cmath>
#include <limits>
#include <memory>

#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include "notch/NotchPresenterOnFakes.h"
#include "platform/fake/FakeStatusItem.h"
#include "support/QtTestApplication.h"

namespace app {
namespace {

using State = capture::ScreenRecordingState;
using ItemAppearance = MenuBarItem::Appearance;
using ImageKind = platform::StatusItem::ImageKind;
using Click = platform::StatusItem::Click;

const platform::Screen kLeft{.displayID = 1, .name = "DP-1", .frame = {0, 0, 1920, 1080},
                             .visibleFrame = {0, 0, 1920, 1050}};
const platform::Screen kRight{.displayID = 2, .name = "DP-2", .frame = {1920, 0, 1920, 1080},
                              .visibleFrame = {1920, 0, 1920, 1050}};

TEST(MenuBarItemTextTest, ElapsedTimeIsWholeMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* title;
    };
    const Case cases[] = {
        {0, " 0:00"},
        {59.9, " 0:59"},  // rounded down
        {3599, " 59:59"},
        {3600, " 1:00:00"},
        {3600 * 25 + 61, " 25:01:01"},
        {-4, " 0:00"},  // a negative time counts as 0
        {std::numeric_limits<double>::quiet_NaN(), " 0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MenuBarItem::title(ItemAppearance::current(State::recording, c.seconds)),
                  c.title);
    }
}

TEST(MenuBarItemTextTest, OnlyStartingRecordingAndPausedShowTheTime) {
    struct Case {
        State state;
        ItemAppearance expected;
        const char* toolTip;
    };
    const Case cases[] = {
        {State::idle, ItemAppearance::idle(), "Kestrel Capture"},
        {State::starting, ItemAppearance::recording("1:05", false), "Recording 1:05"},
        {State::recording, ItemAppearance::recording("1:05", false), "Recording 1:05"},
        {State::paused, ItemAppearance::recording("1:05", true), "Recording paused 1:05"},
        {State::finishing, ItemAppearance::idle(), "Kestrel Capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        const ItemAppearance appearance = ItemAppearance::current(c.state, 65.5);
        EXPECT_EQ(appearance, c.expected);
        EXPECT_EQ(MenuBarItem::toolTip(appearance).toStdString(), c.toolTip);
    }
}

TEST(MenuBarItemImageTest, DrawsTheMarkAndTheRecordingSigns) {
    testing_support::ensureApplication();
    const QImage idle = MenuBarItem::idleImage(2.0);
    EXPECT_EQ(idle.size(), QSize(38, 36));
    EXPECT_EQ(qAlpha(idle.pixel(27, 10)), 255);  // the pupil
    EXPECT_EQ(qAlpha(idle.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(idle.pixel(37, 35)), 0);

    const QImage dot = MenuBarItem::recordingImage(false, 2.0);
    EXPECT_EQ(dot.size(), QSize(24, 24));
    const QColor centre = dot.pixelColor(12, 12);
    EXPECT_GT(centre.red(), 150);
    EXPECT_LT(centre.green(), 100);
    EXPECT_EQ(qAlpha(dot.pixel(1, 1)), 0);

    const QImage bars = MenuBarItem::recordingImage(true, 2.0);
    EXPECT_EQ(qAlpha(bars.pixel(8, 12)), 255);   // left bar
    EXPECT_EQ(qAlpha(bars.pixel(12, 12)), 0);    // the gap
    EXPECT_EQ(qAlpha(bars.pixel(15, 12)), 255);  // right bar
}

class MenuBarItemTest : public testing::Test, public notch::NotchPresenterOnFakes {
protected:
    MenuBarItemTest() {
        screens.setScreens({kLeft, kRight});
        screens.setPointerLocation({100, 100});
    }

    platform::FakeStatusItem statusItem;
    int menusMade = 0;
    MenuBarItem item{{
        .statusItem = statusItem,
        .notch = presenter,
        .screens = lookup,
        .scheduler = clock,
        .makeMenu =
            [this] {
                ++menusMade;
                auto menu = std::make_unique<QMenu>();
                menu->addAction("Capture");
                menu->addAction("Quit Kestrel Capture");
                return menu;
            },
    }};
};

TEST_F(MenuBarItemTest, InstallsOnceWithTheIdleMark) {
    item.install();
    item.install();
    EXPECT_EQ(statusItem.installs, 1);
    EXPECT_EQ(statusItem.kind, ImageKind::templated);
    EXPECT_EQ(statusItem.image.size(), MenuBarItem::idleImage().size());
    EXPECT_EQ(statusItem.toolTip, "Kestrel Capture");
}

TEST_F(MenuBarItemTest, FollowsTheRecorderTouchingTheTrayOnlyOnVisibleChanges) {
    item.install();
    item.recorderChanged(State::recording, 59.1);
    EXPECT_EQ(statusItem.kind, ImageKind::original);  // the red dot keeps its colour
    EXPECT_EQ(statusItem.toolTip, "Recording 0:59");
    const int changes = statusItem.imageChanges;

    item.recorderChanged(State::recording, 59.8);  // same text
    EXPECT_EQ(statusItem.imageChanges, changes);

    item.recorderChanged(State::paused, 59.8);
    EXPECT_EQ(statusItem.kind, ImageKind::templated);
    EXPECT_EQ(statusItem.toolTip, "Recording paused 0:59");

    item.recorderChanged(State::finishing, 61);
    EXPECT_EQ(statusItem.kind, ImageKind::templated);
    EXPECT_EQ(statusItem.image.size(), MenuBarItem::idleImage().size());
    EXPECT_EQ(statusItem.toolTip, "Kestrel Capture");
}

TEST_F(MenuBarItemTest, APlainClickTogglesHomeOnTheItemsScreen) {
    item.install();
    statusItem.itemGeometry = QRect(3800, 4, 22, 22);  // in the right screen's panel
    statusItem.click(Click::primary, QPoint(100, 100));
    EXPECT_TRUE(presenter.isExpanded());
    EXPECT_EQ(presenter.screen(notch::NotchSurface::home())->displayID, kRight.displayID);
    EXPECT_TRUE(statusItem.highlighted);

    statusItem.click(Click::primary, QPoint(3810, 10));
    clock.advance(0.5);
    EXPECT_FALSE(presenter.isExpanded());
    EXPECT_FALSE(statusItem.highlighted);
}

TEST_F(MenuBarItemTest, ASecondaryClickClosesTheNotchAndOpensAFreshMenu) {
    item.install();
    statusItem.click(Click::primary, QPoint(10, 10));
    ASSERT_TRUE(presenter.isExpanded());

    statusItem.click(Click::secondary, QPoint(10, 10));
    EXPECT_FALSE(presenter.isExpanded());
    ASSERT_TRUE(item.openMenu());
    EXPECT_EQ(item.openMenu()->actions().back()->text(), "Quit Kestrel Capture");
    clock.advance(0.1);
    EXPECT_FALSE(statusItem.highlighted);

    item.openMenu()->close();
    statusItem.click(Click::secondary, QPoint(10, 10));
    EXPECT_EQ(menusMade, 2);
}

}  // namespace
}  // namespace app
