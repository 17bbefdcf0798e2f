#include "notch/NotchGeometry.h"

#include <gtest/gtest.h>

#include "platform/ScreenProvider.h"

namespace notch {
namespace {

platform::Screen makeScreen(QRectF frame, QRectF visibleFrame, double topInset) {
    return {.displayID = 7, .name = "DP-1", .frame = frame, .visibleFrame = visibleFrame,
            .safeAreaTopInset = topInset};
}

TEST(NotchGeometryTest, MeasuresTheTopEdgeOfAScreen) {
    struct Case {
        const char* name;
        platform::Screen screen;
        QSizeF notch;
        double menuBarHeight;
    };
    const Case cases[] = {
        {"housing without side areas is 200 wide",
         makeScreen({0, 0, 1512, 982}, {0, 38, 1512, 944}, 38), {200, 38}, 38},
        {"no housing: the band reserved above the visible frame",
         makeScreen({0, 0, 1920, 1080}, {0, 27, 1920, 1053}, 0), {0, 0}, 27},
        // The second display of a desktop sits at a non-zero origin.
        {"no housing on a display above the first",
         makeScreen({200, -1080, 1920, 1080}, {200, -1050, 1920, 1050}, 0), {0, 0}, 30},
        {"hidden top panel falls back to 24",
         makeScreen({0, 0, 1280, 800}, {0, 0, 1280, 800}, 0), {0, 0}, 24},
        {"a panel at the bottom reserves nothing above",
         makeScreen({0, 0, 1280, 800}, {0, 0, 1280, 760}, 0), {0, 0}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotchGeometry geometry = NotchGeometry::fromScreen(c.screen);
        EXPECT_EQ(geometry.screenFrame, c.screen.frame);
        EXPECT_EQ(geometry.notch, c.notch);
        EXPECT_EQ(geometry.menuBarHeight, c.menuBarHeight);
        EXPECT_EQ(geometry.hasHousing(), c.notch.width() > 0);
    }
}

TEST(NotchGeometryTest, EqualityComparesEveryField) {
    const NotchGeometry base{.screenFrame = {0, 0, 1512, 982}, .notch = {200, 38},
                             .menuBarHeight = 38};
    NotchGeometry same = base;
    EXPECT_EQ(base, same);

    NotchGeometry otherFrame = base;
    otherFrame.screenFrame.moveLeft(1512);
    NotchGeometry otherNotch = base;
    otherNotch.notch.setWidth(180);
    NotchGeometry otherBand = base;
    otherBand.menuBarHeight = 24;
    EXPECT_NE(base, otherFrame);
    EXPECT_NE(base, otherNotch);
    EXPECT_NE(base, otherBand);
}

TEST(NotchGeometryTest, AHousingNeedsBothDimensions) {
    EXPECT_FALSE((NotchGeometry{.notch = {200, 0}}).hasHousing());
    EXPECT_FALSE((NotchGeometry{.notch = {0, 38}}).hasHousing());
    EXPECT_TRUE((NotchGeometry{.notch = {200, 38}}).hasHousing());
}

}  // namespace
}  // namespace notch
