#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace studio {

// Where a new Studio window stands and how small it may get. Its content asks for 1360 by 860
// points and shrinks to 1000 by 720 at least; on a work area too small for that (a 1366 by 768
// screen with a taskbar) both give way to the room there is, so the window with its frame and
// menu bar never reaches under the taskbar or past the screen's edge.
struct StudioWindowSize {
    QSize minimum;  // the window's, menu bar included, frame not
    QRect geometry;  // the window's, frame not included
};

// `workArea` is the screen's area outside the panels; `frame` is what the window manager adds
// around the window; `menuBar` is the height of the window's menu bar; `contentMinimum` is the
// least the content needs to show its controls side by side, which raises the smallest size
// where the room allows.
StudioWindowSize studioWindowSize(const QRect& workArea, const QMargins& frame, int menuBar,
                                  QSize contentMinimum = {});

}  // namespace studio
