#include "platform/EmbeddedWindow.h"

#include "platform/linux/X11DisplayLoss.h"

#include <QWindow>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace platform {

bool isEmbeddedInAnotherClient(const QWindow& window) {
    Display* display = qtDisplay();
    if (!display || !window.handle()) return false;
    const auto native = static_cast<Window>(window.winId());

    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, native, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;

    // The window manager puts WM_STATE on every window it manages, inside its frame.
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const bool managed = XGetWindowProperty(display, native, wmState, 0, 2, False, wmState,
                                            &type, &format, &items, &remaining,
                                            &data) == Success &&
                         type == wmState;
    if (data) XFree(data);
    return !managed;
}

}  // namespace platform
