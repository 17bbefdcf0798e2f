#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// Gives a window about to show for the first time its size, least size and place on its screen
// (`openingWindowGeometry`): its usual size `wanted` where the screen's work area has room for
// it, never below `minimum` unless the work area is smaller still. Sizes are the window's, inside
// the window manager's frame. Where a visible window of the same class already stands at that
// place, the new one steps aside from it. The screen is the one setOpeningWorkArea named, else
// the window's own.
void placeOpeningWindow(QWidget& window, QSize wanted, QSize minimum);

// Where a window not shown yet is to open: the work area (global logical coordinates) of the
// screen of what it shows, such as the display a recording was made on. placeOpeningWindow
// then fits the window there.
void setOpeningWorkArea(QWidget& window, const QRect& workArea);

}  // namespace ui
