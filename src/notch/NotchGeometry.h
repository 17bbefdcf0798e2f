#pragma once

#include <QRectF>
#include <QSizeF>

namespace platform {
struct Screen;
}

namespace notch {

// The measurements of a screen's top edge that place and size the notch panel.
// Rectangles are in Qt's global logical coordinates (origin top left, y down).
struct NotchGeometry {
    // The whole frame of the screen the panel is on.
    QRectF screenFrame;
    // The camera housing; zero by zero on a screen without one (every Linux display).
    QSizeF notch{0, 0};
    // The band at the top of the screen taken by the housing or the top panel.
    double menuBarHeight = 24;

    // The geometry of a display. The housing comes from the display's top safe-area inset
    // (200 wide and as high as the inset, since no display reports the areas beside it); the
    // band is the inset when there is one, else the space reserved above the visible frame,
    // else 24.
    static NotchGeometry fromScreen(const platform::Screen& screen);

    // Both housing dimensions are positive. Every housing-dependent rule in the notch asks this.
    bool hasHousing() const { return notch.width() > 0 && notch.height() > 0; }

    bool operator==(const NotchGeometry& other) const;
};

}  // namespace notch
