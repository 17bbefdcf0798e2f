// Another application on the X server the test runs under, for the tests of what reaches us
// from the desktop while someone else has the keyboard. Brings in Xlib: include it after the Qt
// headers.
#pragma once

#include <vector>

// Xlib last, and its macros that collide with other names dropped at once.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status

namespace testing_support {

// A plain X window of its own that holds the keyboard focus, and a keyboard that types into it
// through XTest.
class X11OtherApplication {
public:
    X11OtherApplication() : m_display(XOpenDisplay(nullptr)) {
        if (!m_display) return;
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 40, 40, 300, 200,
                                       0, BlackPixel(m_display, screen),
                                       WhitePixel(m_display, screen));
        XSelectInput(m_display, m_window, KeyPressMask | StructureNotifyMask);
        XMapWindow(m_display, m_window);
        // Mapped before it can take the focus.
        for (XEvent event;;) {
            XNextEvent(m_display, &event);
            if (event.type == MapNotify) break;
        }
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, 0);
    }
    ~X11OtherApplication() {
        if (!m_display) return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    X11OtherApplication(const X11OtherApplication&) = delete;
    X11OtherApplication& operator=(const X11OtherApplication&) = delete;

    bool isUp() const { return m_display != nullptr; }

    bool hasFocus() const {
        if (!m_display) return false;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus == m_window;
    }

    void type(KeySym keysym) {
        const unsigned key = XKeysymToKeycode(m_display, keysym);
        XTestFakeKeyEvent(m_display, key, 1, 0);
        XTestFakeKeyEvent(m_display, key, 0, 0);
        XSync(m_display, 0);
    }

    // Key presses that reached the window (the key was not taken from it) since the last call.
    std::vector<KeySym> keysReceived() {
        std::vector<KeySym> keys;
        XSync(m_display, 0);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress) keys.push_back(XLookupKeysym(&event.xkey, 0));
        }
        return keys;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

}  // namespace testing_support
