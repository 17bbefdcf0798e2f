// A plain X window of another client under the notch panel, standing in for the desktop.
// Brings in Xlib: include it after the Qt headers.
#pragma once

#include <QPoint>
#include <QRgb>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace notch {

class WindowBelow {
public:
    WindowBelow() : m_display(XOpenDisplay(nullptr)) {
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, 2560, 600, 0,
                                       0, 0x808080);
        XSelectInput(m_display, m_window, ButtonPressMask);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~WindowBelow() {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    WindowBelow(const WindowBelow&) = delete;
    WindowBelow& operator=(const WindowBelow&) = delete;

    void setColour(QRgb rgb) {
        XSetWindowBackground(m_display, m_window, rgb & 0xFFFFFF);
        XClearWindow(m_display, m_window);
        XSync(m_display, False);
    }

    // Clicks at a global point through XTest, as a user would.
    void click(QPoint global) {
        XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

    bool receivedPress() {
        XEvent event;
        bool received = false;
        while (XCheckWindowEvent(m_display, m_window, ButtonPressMask, &event))
            received = true;
        return received;
    }

    Display* display() const { return m_display; }

private:
    Display* m_display;
    Window m_window;
};

}  // namespace notch
