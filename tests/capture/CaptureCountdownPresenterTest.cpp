#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "capture/view/CaptureCountdownPresenter.h"
#include "foundation/Clock.h"
#include "platform/fake/FakeInputMonitor.h"
#include "platform/fake/FakeScreenProvider.h"
#include "support/InkWidth.h"
#include "support/QtTestApplication.h"
#include "ui/InterfaceText.h"

namespace capture {
namespace {

constexpr std::uint32_t kLeftDisplay = 11;   // 1920 × 1080 at the origin; the main display
constexpr std::uint32_t kRightDisplay = 12;  // 1000 × 800 to its right

constexpr int kEscape = 53;  // key codes as the key monitor reports them
constexpr int kA = 0;

// Whatever the widget would get; used to see whether Escape was swallowed.
class KeyCatcher final : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class CaptureCountdownPresenterTest : public ::testing::Test {
public:  // the cancelling cases below reach in through a reference
    CaptureCountdownPresenterTest() {
        screens.setScreens({
            {.displayID = kLeftDisplay, .name = "DP-1", .frame = QRectF(0, 0, 1920, 1080)},
            {.displayID = kRightDisplay, .name = "DP-2", .frame = QRectF(1920, 0, 1000, 800)},
        });
    }

    // Starts a run whose answers land in `answers`.
    void start(std::int64_t seconds, std::optional<std::uint32_t> displayID = kLeftDisplay) {
        presenter.run(seconds, displayID, [this](bool proceed) { answers.push_back(proceed); });
    }

    void expectIdle() {
        EXPECT_FALSE(presenter.isRunning());
        EXPECT_EQ(presenter.panel(), nullptr);
        EXPECT_EQ(clock.pendingCount(), 0);
        EXPECT_FALSE(keys.isWatching());
    }

    // Escape pressed in another application: the cancel runs on the next turn of the event
    // loop.
    void pressEscapeElsewhere() {
        keys.press(kEscape);
        QCoreApplication::sendPostedEvents();
    }

    QApplication& application = testing_support::ensureApplication();
    foundation::FakeClock clock;
    platform::FakeScreenProvider screens;
    platform::FakeInputMonitor keys;
    CaptureCountdownPresenter presenter{clock, &screens, &keys};
    std::vector<bool> answers;
};

TEST_F(CaptureCountdownPresenterTest, NoDelayProceedsAtOnceAndShowsNothing) {
    for (std::int64_t seconds : {0, -3}) {
        SCOPED_TRACE(seconds);
        answers.clear();
        start(seconds);
        EXPECT_EQ(answers, std::vector<bool>{true});
        EXPECT_EQ(keys.startCount(), 0);
        expectIdle();
    }
}

TEST_F(CaptureCountdownPresenterTest, CountsDownASecondPerDigitThenHidesAndProceeds80msLater) {
    int runningChanges = 0;
    QObject::connect(&presenter, &CaptureCountdownPresenter::isRunningChanged,
                     [&] { ++runningChanges; });
    start(3, kRightDisplay);

    ASSERT_NE(presenter.panel(), nullptr);
    EXPECT_TRUE(presenter.panel()->isVisible());
    EXPECT_EQ(presenter.panel()->geometry(), QRect(1920 + 500 - 80, 400 - 80, 160, 160));
    EXPECT_TRUE(presenter.isRunning());
    EXPECT_EQ(keys.watches(), 1);
    // Other keys pressed elsewhere leave the countdown alone.
    keys.press(kA);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(presenter.isRunning());

    std::vector<int> digits{presenter.remaining()};
    for (int second = 0; second < 2; ++second) {
        clock.advance(0.999);
        EXPECT_EQ(presenter.remaining(), digits.back()) << "changed before its second was up";
        clock.advance(0.001);
        digits.push_back(presenter.remaining());
    }
    EXPECT_EQ(digits, (std::vector<int>{3, 2, 1}));

    clock.advance(1.0);
    EXPECT_EQ(presenter.panel(), nullptr) << "the window must be gone before the capture";
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(presenter.isRunning());
    clock.advance(0.079);
    EXPECT_TRUE(answers.empty());
    clock.advance(0.002);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(runningChanges, 2);
    expectIdle();
}

// The countdown's window is registered to stay out of every capture before it shows, and each
// new digit rolls in on the countdown's spring, coming to rest well within its second.
TEST_F(CaptureCountdownPresenterTest, TheWindowStaysOutOfCapturesAndEachDigitRollsIn) {
    std::vector<QWidget*> registered;
    bool shownWhenRegistered = true;
    presenter.setRegisterAlwaysHidden([&](QWidget* window) {
        registered.push_back(window);
        shownWhenRegistered = window->isVisible();
    });
    start(3);
    CaptureCountdownView* view = presenter.panel();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(registered, std::vector<QWidget*>{view});
    EXPECT_FALSE(shownWhenRegistered) << "registered only once it showed";

    ASSERT_TRUE(testing_support::processEventsUntil([&] { return !view->isRolling(); }));
    clock.advance(1);
    ASSERT_EQ(presenter.remaining(), 2);
    EXPECT_TRUE(view->isRolling()) << "the 2 came in at once";
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !view->isRolling(); })) << "the roll never ends";
    EXPECT_EQ(registered.size(), 1u);
    presenter.cancel();
}

// "Cancel" is written in the caption style, 10 points: its ink is as wide as the word at 10
// points, narrower than at 11.
TEST_F(CaptureCountdownPresenterTest, TheCancelTitleIsInTheCaptionStyle) {
    start(3);
    QPushButton* cancel = presenter.panel()->cancelButton();
    QImage image(cancel->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    cancel->render(&image);
    const int ink = testing_support::inkWidth(image, [](QRgb pixel) { return qGray(pixel) >= 96; });
    const auto advance = [](double size) {
        return ui::InterfaceTextMetrics(ui::interfaceFont(size, QFont::Normal)).horizontalAdvance("Cancel");
    };
    EXPECT_NEAR(ink, advance(10), 2);
    EXPECT_LT(ink, advance(11) - 2);
    presenter.cancel();
}

TEST_F(CaptureCountdownPresenterTest, EveryWayOfCancellingAnswersNoOnceAndCleansUp) {
    struct Case {
        std::string name;
        double after;  // seconds into a 3-second countdown
        std::function<void(CaptureCountdownPresenterTest&)> cancel;
    };
    const std::vector<Case> cases{
        {"the coordinator", 1.5, [](auto& t) { t.presenter.cancel(); }},
        {"the Cancel button", 0.5, [](auto& t) { t.presenter.panel()->cancelButton()->click(); }},
        {"Escape in another application", 2.2, [](auto& t) { t.pressEscapeElsewhere(); }},
        // After the window has gone, during the last pause before the capture.
        {"the coordinator in the final pause", 3.05, [](auto& t) { t.presenter.cancel(); }},
        {"Escape elsewhere in the final pause", 3.05, [](auto& t) { t.pressEscapeElsewhere(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        start(3);
        clock.advance(c.after);
        c.cancel(*this);
        EXPECT_EQ(answers, std::vector<bool>{false});
        expectIdle();
        clock.advance(5);
        EXPECT_EQ(answers, std::vector<bool>{false}) << "a cancelled run answered again";
    }
}

TEST_F(CaptureCountdownPresenterTest, EscapeInThisApplicationCancelsAndIsSwallowed) {
    KeyCatcher other;
    start(2);
    QKeyEvent escapeKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&other, &escapeKey);
    EXPECT_EQ(other.keys, 0);
    EXPECT_EQ(answers, std::vector<bool>{false});
    expectIdle();

    // Once idle the application's keys go through untouched.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&other, &again);
    EXPECT_EQ(other.keys, 1);
}

// The press from another application is read before this application's own Escape is
// handled, so its cancel is still queued when a caller starts the next countdown: it must not
// cancel that one.
TEST_F(CaptureCountdownPresenterTest, AQueuedEscapeOfAnEndedRunLeavesTheNextRunAlone) {
    start(3);
    keys.press(kEscape);
    QKeyEvent escapeKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    KeyCatcher focused;
    QCoreApplication::sendEvent(&focused, &escapeKey);
    EXPECT_EQ(answers, std::vector<bool>{false});

    std::vector<bool> next;
    presenter.run(1, kLeftDisplay, [&](bool proceed) { next.push_back(proceed); });
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(presenter.isRunning());
    EXPECT_EQ(keys.watches(), 1);
    clock.advance(1.08);
    EXPECT_EQ(next, std::vector<bool>{true});
    expectIdle();
}

// Without a working key monitor the countdown still runs and Escape still works here; the
// watch it never got is not stopped (another user of the monitor keeps theirs).
TEST_F(CaptureCountdownPresenterTest, AKeyMonitorThatCannotStartLeavesTheLocalEscape) {
    ASSERT_TRUE(keys.startWatching());  // someone else's watch
    keys.failNextStartWith(platform::InputMonitorError::Unsupported);
    start(2);
    EXPECT_TRUE(presenter.isRunning());
    EXPECT_EQ(keys.watches(), 1);
    keys.press(kEscape);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(presenter.isRunning()) << "the press reached a run that isn't watching";

    KeyCatcher focused;
    QKeyEvent escapeKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&focused, &escapeKey);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(presenter.isRunning());
    EXPECT_EQ(keys.watches(), 1);

    // The next run tries again.
    start(1);
    EXPECT_EQ(keys.watches(), 2);
    presenter.cancel();
    EXPECT_EQ(keys.watches(), 1);
    keys.stopWatching();
}

TEST_F(CaptureCountdownPresenterTest, SecondRunIsRefusedAndTheFirstGoesOn) {
    start(2);
    std::vector<bool> second;
    presenter.run(5, kLeftDisplay, [&](bool proceed) { second.push_back(proceed); });
    EXPECT_EQ(second, std::vector<bool>{false});
    EXPECT_EQ(presenter.remaining(), 2);

    clock.advance(2.08);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(second, std::vector<bool>{false});
    expectIdle();
}

TEST_F(CaptureCountdownPresenterTest, RunStartedAfterACancelIsUntouchedByTheOldRun) {
    start(3);
    clock.advance(0.6);
    // The old run's second would end at 1.0; the new one's count starts now.
    presenter.cancel();
    std::vector<bool> newer;
    presenter.run(2, kLeftDisplay, [&](bool proceed) { newer.push_back(proceed); });
    clock.advance(0.5);
    EXPECT_EQ(presenter.remaining(), 2);
    clock.advance(0.5);
    EXPECT_EQ(presenter.remaining(), 1);
    clock.advance(1.08);
    EXPECT_EQ(newer, std::vector<bool>{true});
    EXPECT_EQ(answers, std::vector<bool>{false});
    expectIdle();
}

TEST_F(CaptureCountdownPresenterTest, CallerMayStartAgainFromItsCancelledAnswer) {
    std::vector<bool> second;
    presenter.run(3, kLeftDisplay, [&](bool proceed) {
        answers.push_back(proceed);
        presenter.run(1, kLeftDisplay, [&](bool next) { second.push_back(next); });
    });
    presenter.cancel();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(presenter.isRunning());
    clock.advance(1.08);
    EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(CaptureCountdownPresenterTest, PlacementFallsBackToTheMainDisplayThenTheOrigin) {
    const QSizeF side(160, 160);
    EXPECT_EQ(presenter.panelFrame(kRightDisplay), QRectF(QPointF(2340, 320), side));
    EXPECT_EQ(presenter.panelFrame(999), QRectF(QPointF(880, 460), side));
    EXPECT_EQ(presenter.panelFrame(std::nullopt), QRectF(QPointF(880, 460), side));
    screens.setMainDisplayID(std::nullopt);
    EXPECT_EQ(presenter.panelFrame(999), QRectF(QPointF(0, 0), side));
}

}  // namespace
}  // namespace capture
