#pragma once

#include <vector>

#include <QMargins>
#include <QRect>
#include <QSize>

namespace ui {

// Where a window that opens again goes, given its geometry (inside the window manager's frame)
// and the work areas of the screens: on the screen that holds most of its frame (the nearest
// one when it lies on none), no larger than that work area, and moved inside it. A window that
// lies within one work area keeps its geometry. With no screens the geometry stays as it is.
QRect fittedWindowGeometry(const QRect& geometry, const QMargins& frame, const std::vector<QRect>& workAreas);

// The work area `fittedWindowGeometry` puts the window on.
QRect workAreaFor(const QRect& framed, const std::vector<QRect>& workAreas);

// The window manager's frame allowed for before it has framed a window once: a title bar and
// thin edges, rather more than most draw.
constexpr QMargins kUnknownWindowFrame{8, 40, 8, 8};

// A window opening for the first time, and how small it may get (both inside the frame).
struct OpeningWindowGeometry {
    QSize minimum;
    QRect geometry;
};

// Where a window opens on a screen whose area outside the panels is `workArea`: at its usual
// size `wanted` where that fits with the window manager's `frame` around it, never below
// `minimum`, and centred. On a work area too small for either, both give way to the room there
// is, so the framed window never reaches under a taskbar or past the screen's edge. `taken`
// are the corners (inside the frame) of windows of the same kind already open: a new one steps
// down and right by `kCascadeStep` from a taken corner, as far as the work area lets it, so it
// never hides exactly behind or over another.
OpeningWindowGeometry openingWindowGeometry(const QRect& workArea, const QMargins& frame, QSize wanted,
                                            QSize minimum, const std::vector<QPoint>& taken = {});

constexpr int kCascadeStep = 28;

}  // namespace ui
