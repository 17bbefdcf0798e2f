#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QRect>

class QWindow;

namespace platform {

// What a floating panel needs of the window system beyond Qt's window flags: which parts of it
// take the mouse, whether translucent windows can be composited, and showing it on every
// desktop. Rectangles are in the window's own logical coordinates. Main thread only.
class WindowShape {
public:
    virtual ~WindowShape() = default;

    // Only points inside `rects` take the mouse; every other click and hover goes to the
    // windows below. An empty list makes the whole window click-through. The window must
    // have its native handle (it is created when missing). A native window that is made anew
    // (Qt re-creates it on some flag changes) loses the region: set it again after a show.
    virtual void setInputRegion(QWindow* window, const std::vector<QRect>& rects) = 0;
    // The whole window takes the mouse again.
    virtual void clearInputRegion(QWindow* window) = 0;

    // A compositing manager runs on the window's screen, so translucent pixels blend with
    // what is below. Without one a panel must shape itself instead.
    [[nodiscard]] virtual bool hasCompositor() const = 0;

    // Shows the window on every virtual desktop and keeps it above ordinary windows. Call
    // after the window is shown; the window manager may ignore it.
    virtual void showOnAllDesktops(QWindow* window) = 0;
    // Keeps the window out of the taskbar, the pager and window switching: a floating panel
    // is no window of its own to the user. Call before each show (the native window is
    // created when missing): the window manager reads the state as it maps the window, and
    // may drop it when the window is hidden. On a window already shown it is a request the
    // window manager may ignore. Does nothing where there is no such list.
    virtual void keepOutOfTaskbar(QWindow* window) { (void)window; }

    // For whoever hides one of our windows for a moment and shows it again (a still grab):
    // the window manager drops a window's states when it is hidden, so the states asked of it
    // above come back through these, around the show. Windows never asked anything are left
    // as they are.
    virtual void beforeShowingAgain(QWindow* window) { (void)window; }
    virtual void afterShowingAgain(QWindow* window) { (void)window; }

    // For a panel that takes the keyboard for a while (the capture overlay): the window that
    // has the keyboard before it does, and, once the panel is gone, the keyboard given back to
    // that window. When the window holding the keyboard goes away, the window system may leave
    // the keyboard with nobody (on X11, the root window, where a key reaches only what lies
    // under the pointer), and a window manager may never pick a window again. The give-back
    // does nothing when another window has the keyboard by then, or `window` is 0 (nothing
    // had it).
    [[nodiscard]] virtual std::uint64_t keyboardOwner() const { return 0; }
    virtual void giveKeyboardBack(std::uint64_t window) { (void)window; }
};

// The window system's implementation: X11 when the application runs on xcb. On any other
// platform the returned object does nothing and reports a compositor (translucency is then
// the platform's business).
std::unique_ptr<WindowShape> makeWindowShape();

}  // namespace platform
