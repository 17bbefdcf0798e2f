#include "notch/NotchGeometry.h"

#include "platform/ScreenProvider.h"

namespace notch {

namespace {

// A housing whose side areas are unknown is taken to be this wide.
constexpr double kDefaultHousingWidth = 200;
constexpr double kDefaultMenuBarHeight = 24;

}  // namespace

NotchGeometry NotchGeometry::fromScreen(const platform::Screen& screen) {
    NotchGeometry geometry;
    geometry.screenFrame = screen.frame;
    const double top = screen.safeAreaTopInset;
    geometry.notch = top > 0 ? QSizeF(kDefaultHousingWidth, top) : QSizeF(0, 0);
    // y grows downward: the space reserved above the visible frame is its top minus the
    // frame's top.
    const double reservedAbove = screen.visibleFrame.top() - screen.frame.top();
    if (top > 0) {
        geometry.menuBarHeight = top;
    } else if (reservedAbove > 0) {
        geometry.menuBarHeight = reservedAbove;
    } else {
        geometry.menuBarHeight = kDefaultMenuBarHeight;
    }
    return geometry;
}

bool NotchGeometry::operator==(const NotchGeometry& other) const {
    return screenFrame == other.screenFrame && notch.width() == other.notch.width() &&
           notch.height() == other.notch.height() && menuBarHeight == other.menuBarHeight;
}

}  // namespace notch
