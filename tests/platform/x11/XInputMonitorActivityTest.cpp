#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <algorithm>
#include <vector>

#include "platform/linux/X11CursorSource.h"
#include "platform/linux/XInputMonitor.h"
#include "support/X11OtherApplication.h"  // Xlib: last

namespace {

using platform::KeyActivity;
using platform::PointerActivity;

// Pointer and keyboard activity made with XTest over another application's window, as the
// screen recorder sees it.
class XInputMonitorActivityTest : public testing::Test {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        ASSERT_TRUE(m_other.isUp()) << "no X server: these tests need one";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        QObject::connect(&m_monitor, &platform::InputMonitor::pointerActivity,
                         [this](const PointerActivity& a) { m_pointer.push_back(a); });
        QObject::connect(&m_monitor, &platform::InputMonitor::keyActivity,
                         [this](const KeyActivity& a) { m_keys.push_back(a); });
    }
    void TearDown() override {
        if (m_display) XCloseDisplay(m_display);
    }

    void moveTo(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, 0);
        XSync(m_display, 0);
    }
    void button(unsigned number, bool down) {
        XTestFakeButtonEvent(m_display, number, down, 0);
        XSync(m_display, 0);
    }
    void key(KeySym keysym, bool down) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down, 0);
        XSync(m_display, 0);
    }
    void tap(KeySym keysym) {
        key(keysym, true);
        key(keysym, false);
    }
    bool waitFor(const std::function<bool()>& done) {
        return testing_support::processEventsUntil(done, std::chrono::seconds(10));
    }

    testing_support::X11OtherApplication m_other;
    Display* m_display = nullptr;
    platform::XInputMonitor m_monitor;
    std::vector<PointerActivity> m_pointer;
    std::vector<KeyActivity> m_keys;
};

TEST_F(XInputMonitorActivityTest, ReportsTravelClicksAndDragsWhereThePointerIs) {
    moveTo(10, 10);
    ASSERT_TRUE(m_monitor.startWatchingActivity());
    moveTo(120, 90);
    ASSERT_TRUE(waitFor([&] {
        return !m_pointer.empty() && m_pointer.back().location == QPointF(120, 90);
    })) << "the move was not reported";
    EXPECT_EQ(m_pointer.back().kind, PointerActivity::Kind::moved);

    button(1, true);
    moveTo(150, 100);
    button(1, false);
    button(4, true);  // a wheel click: no press
    button(4, false);
    button(3, true);
    button(3, false);
    ASSERT_TRUE(waitFor([&] {
        return std::count_if(m_pointer.begin(), m_pointer.end(), [](const PointerActivity& a) {
                   return a.kind == PointerActivity::Kind::buttonUp;
               }) == 2;
    })) << "the releases were not reported";

    std::vector<std::pair<PointerActivity::Kind, platform::PointerButton>> clicks;
    bool dragged = false;
    for (const auto& a : m_pointer) {
        if (a.kind == PointerActivity::Kind::buttonDown || a.kind == PointerActivity::Kind::buttonUp) {
            clicks.emplace_back(a.kind, a.button);
        }
        dragged |= a.kind == PointerActivity::Kind::dragged && a.location == QPointF(150, 100);
        EXPECT_TRUE(std::isfinite(a.uptime));
    }
    using K = PointerActivity::Kind;
    using B = platform::PointerButton;
    EXPECT_EQ(clicks, (std::vector<std::pair<K, B>>{{K::buttonDown, B::primary}, {K::buttonUp, B::primary},
                                                    {K::buttonDown, B::secondary}, {K::buttonUp, B::secondary}}));
    EXPECT_TRUE(dragged);

    m_monitor.stopWatchingActivity();
}

// A window that asks for presses holds the pointer from a press to its release (the server's
// implicit grab), as nearly every application's window does: the release and the moves between
// are reported all the same, so the recording does not take the rest of its travel for a drag.
TEST_F(XInputMonitorActivityTest, ReportsTheReleaseOfAPressAnotherApplicationTook) {
    Window other = 0;
    int revert = 0;
    XGetInputFocus(m_display, &other, &revert);
    XSelectInput(m_display, other, ButtonPressMask | ButtonReleaseMask);
    XSync(m_display, 0);
    moveTo(100, 100);
    ASSERT_TRUE(m_monitor.startWatchingActivity());
    button(1, true);
    moveTo(140, 120);
    button(1, false);
    const auto released = [&] {
        return std::any_of(m_pointer.begin(), m_pointer.end(),
                           [](const PointerActivity& a) { return a.kind == PointerActivity::Kind::buttonUp; });
    };
    EXPECT_TRUE(waitFor(released)) << "the release over a window that took the press was not reported";
    moveTo(180, 150);
    ASSERT_TRUE(waitFor([&] { return !m_pointer.empty() && m_pointer.back().location == QPointF(180, 150); }));
    EXPECT_EQ(m_pointer.back().kind, PointerActivity::Kind::moved) << "a move after the release reads as a drag";
    m_monitor.stopWatchingActivity();
    XSelectInput(m_display, other, 0);
}

// A warp makes no raw event, and its motion event goes to the window under the pointer (the
// other application's, which asks for motion); each place the pointer is warped to is reported
// all the same, as are XTest moves and real devices.
TEST_F(XInputMonitorActivityTest, ReportsPointerWarpsOverAnotherApplicationsWindow) {
    Window other = 0;
    int revert = 0;
    XGetInputFocus(m_display, &other, &revert);
    XSelectInput(m_display, other, PointerMotionMask);
    moveTo(60, 60);
    ASSERT_TRUE(m_monitor.startWatchingActivity());
    for (int step = 1; step <= 20; ++step) {
        const QPointF place(60 + 10 * step, 60 + 5 * step);
        XWarpPointer(m_display, 0, DefaultRootWindow(m_display), 0, 0, 0, 0, static_cast<int>(place.x()),
                     static_cast<int>(place.y()));
        XSync(m_display, 0);
        ASSERT_TRUE(waitFor([&] { return !m_pointer.empty() && m_pointer.back().location == place; }))
            << "the warp to " << place.x() << "," << place.y() << " was not reported";
        EXPECT_EQ(m_pointer.back().kind, PointerActivity::Kind::moved);
    }
    m_monitor.stopWatchingActivity();
    XSelectInput(m_display, other, 0);
}

TEST_F(XInputMonitorActivityTest, ReportsKeysWithTheirModifiersAndLockChanges) {
    ASSERT_TRUE(m_monitor.startWatchingActivity());
    const platform::ModifierKeys atStart = m_monitor.currentModifiers();
    tap(XK_a);
    key(XK_Control_L, true);
    tap(XK_c);
    key(XK_Control_L, false);
    tap(XK_Return);
    tap(XK_Caps_Lock);
    ASSERT_TRUE(waitFor([&] {
        return std::count_if(m_keys.begin(), m_keys.end(), [](const KeyActivity& k) {
                   return k.kind == KeyActivity::Kind::modifiersChanged &&
                          (k.modifiers & platform::kModifierKeyCapsLock);
               }) >= 1;
    })) << "Caps Lock was not reported";
    tap(XK_Caps_Lock);  // back off for the tests that follow
    m_monitor.stopWatchingActivity();

    std::vector<std::pair<std::string, platform::ModifierKeys>> presses;
    for (const auto& k : m_keys) {
        const bool typed = k.macKeyCode && (*k.macKeyCode == 0 || *k.macKeyCode == 8 || *k.macKeyCode == 36);
        if (k.kind == KeyActivity::Kind::keyDown && typed) {  // A, C and Return
            presses.emplace_back(k.character, k.modifiers & ~platform::kModifierKeyCapsLock);
        }
    }
    ASSERT_GE(presses.size(), 3u);
    EXPECT_EQ(presses[0], (std::pair<std::string, platform::ModifierKeys>{"a", 0}));
    EXPECT_EQ(presses[1], (std::pair<std::string, platform::ModifierKeys>{"c", platform::kModifierKeyCtrl}));
    EXPECT_EQ(presses[2].second, 0u);
    EXPECT_EQ(atStart & platform::kModifierKeyCapsLock, 0u);
}

TEST_F(XInputMonitorActivityTest, CursorSourceKnowsThePlaceAndPictureOfThePointer) {
    platform::X11CursorSource cursor;
    moveTo(200, 150);
    EXPECT_EQ(cursor.pointerLocation(), QPointF(200, 150));
    const auto current = cursor.currentCursor();
    ASSERT_TRUE(current.has_value());
    EXPECT_FALSE(current->image.isNull());
    EXPECT_GE(current->serial, 1u);
}

}  // namespace
