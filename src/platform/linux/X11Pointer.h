#pragma once

// For the X11 sources only: it brings in Xlib's header.
#include <X11/Xlib.h>

namespace platform {

// The pointer as the server has it: where it stands on the root window `root`, the top-level
// window under it (None over the root), and the buttons and modifier keys held (Xlib's state
// mask). `onScreen` is false when the pointer is on another screen than `root`'s.
struct X11Pointer {
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    unsigned mask = 0;
    bool onScreen = false;
};

inline X11Pointer queryPointer(Display* display, Window root) {
    X11Pointer pointer;
    Window rootReturn = None;
    int windowX = 0;
    int windowY = 0;
    pointer.onScreen = XQueryPointer(display, root, &rootReturn, &pointer.child, &pointer.rootX, &pointer.rootY,
                                     &windowX, &windowY, &pointer.mask) != False;
    return pointer;
}

}  // namespace platform
