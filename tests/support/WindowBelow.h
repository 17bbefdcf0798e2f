// A plain X window of another client under a panel of ours, standing in for the desktop: 2560
// wide, of the given height and colour, at the top left. Brings in Xlib: include it after the Qt
// headers.
#pragma once

#include <QPoint>
#include <QRgb>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testing_support {

class WindowBelow {
public:
    explicit WindowBelow(int height, QRgb colour) : m_display(XOpenDisplay(nullptr)), m_colour(colour) {
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, 2560, height, 0,
                                       0, colour & 0xFFFFFF);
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

    QRgb colour() const { return m_colour; }
    void setColour(QRgb rgb) {
        m_colour = rgb;
        XSetWindowBackground(m_display, m_window, rgb & 0xFFFFFF);
        XClearWindow(m_display, m_window);
        XSync(m_display, False);
    }

    // The pointer moved, pressed or clicked at a global point through XTest, as a user would.
    void moveTo(QPoint global) {
        XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
        XSync(m_display, False);
    }
    void click(QPoint global) {
        moveTo(global);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }
    void press(bool down) {
        XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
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
    QRgb m_colour;
};

}  // namespace testing_support
