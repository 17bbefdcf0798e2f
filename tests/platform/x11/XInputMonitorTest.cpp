#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "platform/linux/XInputMonitor.h"

// Xlib last, and its macros that collide with other names dropped at once.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status

namespace {

using platform::XInputMonitor;

constexpr int kEscape = 53;
constexpr int kA = 0;

// Another application: a plain X window of its own that holds the keyboard focus, and a
// keyboard that types into it through XTest.
class OtherApplication {
public:
    OtherApplication() : m_display(XOpenDisplay(nullptr)) {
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
    ~OtherApplication() {
        if (!m_display) return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    OtherApplication(const OtherApplication&) = delete;
    OtherApplication& operator=(const OtherApplication&) = delete;

    bool isUp() const { return m_display != nullptr; }

    bool hasFocus() {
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

    // Key presses that reached the window (the key was not taken from it).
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

class XInputMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        ASSERT_TRUE(m_other.isUp()) << "no X server: these tests need one";
        ASSERT_TRUE(m_other.hasFocus());
    }

    // Types the keys in the other application and runs the event loop until the monitor has
    // reported `expected` presses. The bound only keeps a broken backend from hanging the run.
    std::vector<int> typeAndCollect(const std::vector<KeySym>& typed, std::size_t expected) {
        std::vector<int> pressed;
        QEventLoop loop;
        QObject::connect(&m_monitor, &platform::InputMonitor::keyPressed, &loop, [&](int code) {
            pressed.push_back(code);
            if (pressed.size() >= expected) loop.quit();
        });
        QTimer::singleShot(expected == 0 ? 500 : 10'000, &loop, &QEventLoop::quit);
        for (KeySym keysym : typed) m_other.type(keysym);
        loop.exec();
        return pressed;
    }

    OtherApplication m_other;
    XInputMonitor m_monitor;
};

TEST_F(XInputMonitorTest, SeesKeysPressedInAnotherApplicationWithoutTakingThem) {
    ASSERT_TRUE(m_monitor.startWatching());
    EXPECT_TRUE(m_monitor.isWatching());

    EXPECT_EQ(typeAndCollect({XK_a, XK_Escape}, 2), (std::vector<int>{kA, kEscape}));
    // The focused application got both keys all the same.
    EXPECT_EQ(m_other.keysReceived(), (std::vector<KeySym>{XK_a, XK_Escape}));
    m_monitor.stopWatching();
}

TEST_F(XInputMonitorTest, WatchesUntilTheLastWatchStops) {
    ASSERT_TRUE(m_monitor.startWatching());
    ASSERT_TRUE(m_monitor.startWatching());
    m_monitor.stopWatching();
    EXPECT_TRUE(m_monitor.isWatching());
    EXPECT_EQ(typeAndCollect({XK_Escape}, 1), std::vector<int>{kEscape});

    m_monitor.stopWatching();
    EXPECT_FALSE(m_monitor.isWatching());
    // A stop too many changes nothing.
    m_monitor.stopWatching();
    EXPECT_TRUE(typeAndCollect({XK_Escape}, 0).empty());

    // And it can watch again.
    ASSERT_TRUE(m_monitor.startWatching());
    EXPECT_EQ(typeAndCollect({XK_Escape}, 1), std::vector<int>{kEscape});
    m_monitor.stopWatching();
}

}  // namespace
