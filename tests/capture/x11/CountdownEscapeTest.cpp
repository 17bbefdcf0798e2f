// The countdown on a real X server: Escape typed while another application's window has the
// keyboard reaches the countdown through the desktop-wide key monitor and cancels it, and the
// other application still gets the key.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "capture/CaptureCountdownPresenter.h"
#include "foundation/Clock.h"
#include "platform/linux/XInputMonitor.h"
#include "support/QtTestApplication.h"

// Xlib last, and its macros that collide with other names dropped at once.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status

namespace capture {
namespace {

// Another application: a plain X window holding the keyboard focus, typed into through XTest.
class FocusedOtherWindow {
public:
    FocusedOtherWindow() : m_display(XOpenDisplay(nullptr)) {
        if (!m_display) return;
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 60, 60, 320, 200,
                                       0, BlackPixel(m_display, screen),
                                       WhitePixel(m_display, screen));
        XSelectInput(m_display, m_window, KeyPressMask | StructureNotifyMask);
        XMapWindow(m_display, m_window);
        for (XEvent event;;) {
            XNextEvent(m_display, &event);
            if (event.type == MapNotify) break;
        }
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, 0);
    }
    ~FocusedOtherWindow() {
        if (!m_display) return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    FocusedOtherWindow(const FocusedOtherWindow&) = delete;
    FocusedOtherWindow& operator=(const FocusedOtherWindow&) = delete;

    bool hasFocus() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return m_display && focus == m_window;
    }

    void typeEscape() {
        const unsigned key = XKeysymToKeycode(m_display, XK_Escape);
        XTestFakeKeyEvent(m_display, key, 1, 0);
        XTestFakeKeyEvent(m_display, key, 0, 0);
        XSync(m_display, 0);
    }

    int escapesReceived() {
        int count = 0;
        XSync(m_display, 0);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Escape) ++count;
        }
        return count;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

TEST(CountdownOnX11, EscapeInAnotherApplicationCancelsTheCountdown) {
    testing_support::ensureApplication();
    FocusedOtherWindow other;
    foundation::FakeClock clock;  // the countdown stands still at its first digit
    platform::XInputMonitor keys;
    CaptureCountdownPresenter presenter(clock, nullptr, &keys);

    std::vector<bool> answers;
    presenter.run(5, std::nullopt, [&](bool proceed) { answers.push_back(proceed); });
    ASSERT_TRUE(presenter.isRunning());
    ASSERT_TRUE(keys.isWatching());
    ASSERT_TRUE(other.hasFocus()) << "the countdown must not take the keyboard";

    QEventLoop loop;
    QObject::connect(&presenter, &CaptureCountdownPresenter::isRunningChanged, &loop,
                     &QEventLoop::quit);
    // The bound only keeps a broken backend from hanging the run.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    other.typeEscape();
    loop.exec();

    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(presenter.isRunning());
    EXPECT_EQ(presenter.panel(), nullptr);
    EXPECT_FALSE(keys.isWatching());
    EXPECT_EQ(other.escapesReceived(), 1) << "the key was taken from the other application";
}

}  // namespace
}  // namespace capture
