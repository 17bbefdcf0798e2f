#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QRectF>

namespace platform {

// One display as the program sees it. Rectangles are in the desktop's global logical
// coordinates (Qt's device-independent pixels): origin at the top left of the virtual
// desktop, y downward. A point on a frame's left or top edge is inside it, one on its right
// or bottom edge is not.
struct Screen {
    // A stable identifier: the same monitor keeps it across runs and re-plugging (a hash of
    // its EDID, else of its connector name). Never 0.
    std::uint32_t displayID = 0;
    std::string name;          // connector name, "DP-1"
    QRectF frame;              // the whole display
    QRectF visibleFrame;       // without panels and docks that reserve space
    double scaleFactor = 1;    // device pixels per logical pixel
    double safeAreaTopInset = 0;  // a camera housing's height; 0 on Linux displays

    bool operator==(const Screen&) const = default;
};

// Another application's window, front to back as the window manager stacks them.
struct WindowInfo {
    std::uint64_t windowID = 0;
    std::int64_t ownerPID = 0;   // 0 when the window doesn't say
    std::string title;
    QRectF frame;                // global logical coordinates
    int layer = 0;               // 0 for normal windows; docks, menus and overlays are above 0
    double alpha = 1;

    bool operator==(const WindowInfo&) const = default;
};

// Displays, the pointer and the frontmost window. Pushes displaysChanged() when displays are
// added, removed or moved. Main thread only.
class ScreenProvider : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // In the system's order: element 0 is the primary display.
    virtual std::vector<Screen> screens() const = 0;
    // The display the system calls main (the one with keyboard focus); nothing when headless.
    virtual std::optional<Screen> mainScreen() const = 0;
    virtual QPointF pointerLocation() const = 0;
    // The process that owns the active window, when it is another program; nothing when it is
    // this process or no window is active.
    virtual std::optional<std::int64_t> frontmostApplicationPID() const = 0;
    // On-screen windows, front to back, desktop elements excluded.
    virtual std::vector<WindowInfo> windowList() const = 0;

signals:
    void displaysChanged();
};

}  // namespace platform
