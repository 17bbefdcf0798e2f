// The countdown on a real X server: Escape typed while another application's window has the
// keyboard reaches the countdown through the desktop-wide key monitor and cancels it, and the
// other application still gets the key.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "capture/view/CaptureCountdownPresenter.h"
#include "foundation/Clock.h"
#include "platform/linux/XInputMonitor.h"
#include "support/QtTestApplication.h"
#include "support/X11OtherApplication.h"  // Xlib: last

namespace capture {
namespace {

TEST(CountdownOnX11, EscapeInAnotherApplicationCancelsTheCountdown) {
    testing_support::ensureApplication();
    testing_support::X11OtherApplication other;  // holds the keyboard focus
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
    other.type(XK_Escape);
    loop.exec();

    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(presenter.isRunning());
    EXPECT_EQ(presenter.panel(), nullptr);
    EXPECT_FALSE(keys.isWatching());
    EXPECT_EQ(std::ranges::count(other.keysReceived(), KeySym{XK_Escape}), 1)
        << "the key was taken from the other application";
}

}  // namespace
}  // namespace capture
