#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "platform/linux/XInputMonitor.h"
#include "support/X11OtherApplication.h"  // Xlib: last

namespace {

using platform::XInputMonitor;

constexpr int kEscape = 53;
constexpr int kA = 0;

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
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        for (KeySym keysym : typed) m_other.type(keysym);
        loop.exec();
        return pressed;
    }

    // Another application, with the keyboard focus.
    testing_support::X11OtherApplication m_other;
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
    // A key typed meanwhile is not reported. The server has handled it before the monitor
    // watches again (type() waits for that), and one connection's events come in order: had
    // it been reported, it would come before the Escape typed once the monitor watches again.
    m_other.type(XK_a);
    ASSERT_TRUE(m_monitor.startWatching());
    EXPECT_EQ(typeAndCollect({XK_Escape}, 1), std::vector<int>{kEscape});
    m_monitor.stopWatching();
}

}  // namespace
