#pragma once

#include <QSize>

class QWidget;

namespace ui {

// Gives a window about to show for the first time its size, least size and place on its screen
// (`openingWindowGeometry`): its usual size `wanted` where the screen's work area has room for
// it, never below `minimum` unless the work area is smaller still. Sizes are the window's, inside
// the window manager's frame. Where a visible window of the same class already stands at that
// place, the new one steps aside from it.
void placeOpeningWindow(QWidget& window, QSize wanted, QSize minimum);

}  // namespace ui
