#pragma once

#include <vector>

#include <QMargins>
#include <QRect>

namespace ui {

// Where a window that opens again goes, given its geometry (inside the window manager's frame)
// and the work areas of the screens: on the screen that holds most of its frame (the nearest
// one when it lies on none), no larger than that work area, and moved inside it. A window that
// lies within one work area keeps its geometry. With no screens the geometry stays as it is.
QRect fittedWindowGeometry(const QRect& geometry, const QMargins& frame, const std::vector<QRect>& workAreas);

// The work area `fittedWindowGeometry` puts the window on.
QRect workAreaFor(const QRect& framed, const std::vector<QRect>& workAreas);

}  // namespace ui
