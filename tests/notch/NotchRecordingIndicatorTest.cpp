#include "notch/view/NotchRecordingIndicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QApplication>
#include <cstdlib>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QPainter>

#include "foundation/Clock.h"
#include "notch/NotchHoverTracker.h"
#include "notch/NotchRecordingLink.h"
#include "notch/NotchState.h"
#include "notch/view/NotchHostingView.h"
#include "notch/view/NotchRecordingControls.h"
#include "notch/view/NotchShellView.h"
#include "platform/Defaults.h"
#include "recorder/RecordingAudioMeter.h"
#include "support/InkWidth.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"

namespace notch {
namespace {

// A recorder that keeps the manager's rules for each action and counts the calls.
class FakeRecording final : public NotchRecordingLink {
public:
    NotchRecordingState state() const override { return current; }
    double elapsedTime() const override { return elapsed; }
    NotchRecordingPurpose purpose() const override { return kind; }
    std::optional<std::string> sourceLabel() const override {
        if (current == NotchRecordingState::idle) return std::nullopt;
        return label;
    }
    std::string sourceSymbol() const override { return symbol; }
    void stop() override { ++stops; }
    void restart() override { ++restarts; }
    void pause() override {
        ++pauses;
        if (current == NotchRecordingState::recording) set(NotchRecordingState::paused);
    }
    void resume() override {
        ++resumes;
        if (current == NotchRecordingState::paused) set(NotchRecordingState::recording);
    }
    void discard() override { ++discards; }

    void set(NotchRecordingState state, double seconds = -1) {
        current = state;
        if (seconds >= 0) elapsed = seconds;
        emit recordingChanged();
    }

    NotchRecordingState current = NotchRecordingState::starting;
    double elapsed = 0;
    NotchRecordingPurpose kind = NotchRecordingPurpose::video;
    std::optional<std::string> label = "Screen · 1920 × 1080";
    std::string symbol = "display";
    int stops = 0, restarts = 0, pauses = 0, resumes = 0, discards = 0;
};

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

class NotchRecordingIndicatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }

    NotchRecordingIndicator* showPill(bool reduceMotion = false) {
        hosting.resize(760, 160);
        hosting.setRootView(new NotchShellView(
            state,
            {.recording = &recording,
             .microphoneMeter = &meter,
             .defaults = &defaults,
             .microphoneName = [](std::string_view id) {
                 return id == "mic-1" ? std::string("Desk Mic") : std::string();
             },
             .scheduler = &clock,
             .reduceMotion = [reduceMotion] { return reduceMotion; }},
            clock));
        state.setGeometry(NotchGeometry{.screenFrame = QRectF(0, 0, 1280, 800)});
        state.setSurface(NotchSurface::recording());
        state.setPresented(true);
        hosting.show();
        QApplication::processEvents();
        return qobject_cast<NotchRecordingIndicator*>(
            static_cast<NotchShellView*>(hosting.rootView())->content());
    }

    std::vector<QAbstractButton*> drawerControls(NotchRecordingIndicator* pill) {
        return {pill->retakeButton(), pill->discardButton(), pill->confirmDiscardButton(),
                pill->pauseButton(), pill->stopButton()};
    }

    foundation::FakeClock clock;
    recorder::RecordingAudioMeter meter{clock};
    platform::Defaults defaults;
    NotchState state;
    NotchHostingView hosting{state};
    FakeRecording recording;
};

TEST_F(NotchRecordingIndicatorTest, TheTimeRollsUpOnASpringAndAtOnceUnderReduceMotion) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        NotchRecordingIndicator* pill = showPill(reduce);
        ASSERT_NE(pill, nullptr);
        recording.set(NotchRecordingState::recording, 5.2);
        recording.set(NotchRecordingState::recording, 6.1);
        EXPECT_EQ(pill->timeText(), "0:06");
        EXPECT_EQ(pill->isTimeRolling(), !reduce);
        for (int i = 0; i < 120 && pill->isTimeRolling(); ++i) {
            clock.advance(1.0 / 60);
            pill->tickTime();
        }
        EXPECT_FALSE(pill->isTimeRolling()) << "the roll comes to rest";
    }
}

TEST_F(NotchRecordingIndicatorTest, StatesDriveTheCompactRowAndLockTheControls) {
    defaults.setString("recordingMicrophoneDeviceID", "mic-1");
    NotchRecordingIndicator* pill = showPill();
    ASSERT_NE(pill, nullptr) << "the recording surface shows no pill";

    // Starting: spinner and "Starting", everything disabled, the meter flat.
    EXPECT_TRUE(pill->spinner()->isVisible());
    EXPECT_FALSE(pill->dot()->isVisible());
    EXPECT_EQ(pill->summary(), "Starting the recording");
    EXPECT_FALSE(pill->compactStop()->isEnabled());
    EXPECT_FALSE(pill->meter()->isTicking());

    recording.set(NotchRecordingState::recording, 65.9);
    EXPECT_TRUE(pill->dot()->isVisible());
    EXPECT_EQ(pill->timeText(), "1:05");
    EXPECT_EQ(pill->summary(), "Recording, 1:05 elapsed");
    EXPECT_TRUE(pill->compactStop()->isEnabled());
    EXPECT_TRUE(pill->meter()->isLive()) << "the microphone is on";
    EXPECT_TRUE(pill->isPulsing());
    for (QAbstractButton* control : drawerControls(pill)) EXPECT_TRUE(control->isEnabled());

    recording.set(NotchRecordingState::paused);
    EXPECT_TRUE(pill->pausedBadge()->isVisible());
    EXPECT_TRUE(pill->dot()->isPaused());
    EXPECT_FALSE(pill->meter()->isLive());
    EXPECT_FALSE(pill->isPulsing());
    EXPECT_EQ(pill->pauseButton()->text(), "Resume");
    EXPECT_EQ(pill->pauseButton()->toolTip(), "Resume recording");

    recording.set(NotchRecordingState::finishing);
    EXPECT_FALSE(pill->compactStop()->isEnabled());
    for (QAbstractButton* control : drawerControls(pill)) EXPECT_FALSE(control->isEnabled());
    pill->compactStop()->click();
    EXPECT_EQ(recording.stops, 0) << "a disabled Stop does nothing";
}

TEST_F(NotchRecordingIndicatorTest, ExpandingOpensTheDrawerAndDropsTheCompactStop) {
    recording.kind = NotchRecordingPurpose::gif;
    recording.label = "<b>Editor</b> · notes.txt";
    NotchRecordingIndicator* pill = showPill();
    recording.set(NotchRecordingState::recording, 5);
    EXPECT_TRUE(pill->gifBadge()->isVisible());
    EXPECT_FALSE(pill->drawer()->isVisible());
    EXPECT_TRUE(pill->compactStop()->isVisible());

    state.setRecordingPillExpanded(true);
    QApplication::processEvents();
    EXPECT_TRUE(pill->drawer()->isVisible());
    EXPECT_FALSE(pill->compactStop()->isVisible());
    EXPECT_EQ(pill->sourceText(), "<b>Editor</b> · notes.txt") << "titles are shown as typed";
    // Only the system sound is on by default.
    ASSERT_EQ(pill->inputBadges().size(), 1u);
    EXPECT_EQ(pill->inputBadges()[0]->toolTip(), "Recording the system sound");
    // Four drawer buttons and the badge take clicks; the compact Stop is gone.
    EXPECT_EQ(state.interactiveRects().size(), 5u);

    pill->pauseButton()->click();
    EXPECT_EQ(recording.pauses, 1);
    EXPECT_EQ(pill->summary(), "GIF paused at 0:05");
    pill->pauseButton()->click();
    EXPECT_EQ(recording.resumes, 1);
    pill->stopButton()->click();
    pill->retakeButton()->click();
    EXPECT_EQ(recording.stops, 1);
    EXPECT_EQ(recording.restarts, 1);
    EXPECT_EQ(pill->stopButton()->toolTip(), "Stop and open the recording  Alt+1");

    state.setRecordingPillExpanded(false);
    QApplication::processEvents();
    EXPECT_TRUE(pill->compactStop()->isVisible());
}

TEST_F(NotchRecordingIndicatorTest, TheCompactStopSitsWhereTheHoverLeavesThePillCompact) {
    NotchRecordingIndicator* pill = showPill();
    recording.set(NotchRecordingState::recording, 5);
    QApplication::processEvents();
    const NotchGeometry& geometry = state.geometry();
    // The compact pill on the screen, as the hover tracking places it.
    const QRectF pillFrame = NotchHoverTracker::recordingPillZone(geometry, false).adjusted(4, 6, -4, -6);
    ASSERT_EQ(pill->size(), pillFrame.size().toSize());
    const auto onScreen = [&](const QWidget* widget) {
        return QRectF(widget->mapTo(pill, QPoint(0, 0)), widget->size()).translated(pillFrame.topLeft());
    };
    const QRectF zone = NotchHoverTracker::compactStopZone(geometry);
    EXPECT_TRUE(zone.contains(onScreen(pill->compactStop()))) << "the whole button";
    EXPECT_FALSE(zone.intersects(onScreen(pill->meter())));
    EXPECT_FALSE(zone.intersects(onScreen(pill->stateGroup())));
}

TEST_F(NotchRecordingIndicatorTest, DiscardNeedsASecondClickWithinThreeSeconds) {
    defaults.setString("recordingMicrophoneDeviceID", "mic-1");
    defaults.setString("recordingCameraDeviceID", "cam");
    NotchRecordingIndicator* pill = showPill();
    recording.set(NotchRecordingState::recording, 10);
    state.setRecordingPillExpanded(true);
    QApplication::processEvents();
    ASSERT_EQ(pill->inputBadges().size(), 3u);
    EXPECT_EQ(pill->inputBadges()[0]->toolTip(), "Microphone: Desk Mic");
    EXPECT_EQ(pill->inputBadges()[1]->toolTip(), "Camera on");

    // Each form comes and goes with a short transition: both show while it runs.
    pill->discardButton()->click();
    EXPECT_TRUE(pill->confirmDiscardButton()->isVisible());
    EXPECT_TRUE(pill->discardButton()->isVisible());
    clock.advance(0.2);
    pill->tickTransitions();
    EXPECT_TRUE(pill->confirmDiscardButton()->isVisible());
    EXPECT_FALSE(pill->discardButton()->isVisible());
    clock.advance(2.8);
    pill->tickTransitions();
    clock.advance(0.2);
    pill->tickTransitions();
    EXPECT_FALSE(pill->confirmDiscardButton()->isVisible());
    EXPECT_EQ(recording.discards, 0);

    pill->discardButton()->click();
    clock.advance(2.0);
    pill->confirmDiscardButton()->click();
    EXPECT_EQ(recording.discards, 1);
    EXPECT_TRUE(pill->discardButton()->isVisible());
}

// The running form comes in at once and the starting form fades out, on the quick ease; the
// input badges sit on a capsule of their own.
TEST_F(NotchRecordingIndicatorTest, TheStateGroupFadesBetweenItsFormsAndTheInputsSitOnACapsule) {
    NotchRecordingIndicator* pill = showPill();
    recording.set(NotchRecordingState::recording, 1);
    EXPECT_TRUE(pill->dot()->isVisible());
    EXPECT_TRUE(pill->spinner()->isVisible()) << "the starting form is still on its way out";
    clock.advance(0.2);
    pill->tickTransitions();
    EXPECT_FALSE(pill->spinner()->isVisible());

    state.setRecordingPillExpanded(true);
    QApplication::processEvents();
    QWidget* group = pill->inputGroup();
    ASSERT_TRUE(group->isVisible());
    QImage picture(group->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    group->render(&picture, {}, {}, QWidget::DrawChildren);
    // Inside the capsule's rounded left end, before the first badge: white at 6 %.
    const QColor fill = picture.pixelColor(1, group->height() / 2);
    EXPECT_GT(fill.alpha(), 0) << "the capsule is painted";
    EXPECT_LT(fill.alpha(), 40);
}

TEST_F(NotchRecordingIndicatorTest, ReduceMotionStillsTheRingAndSpinner) {
    NotchRecordingIndicator* pill = showPill(/*reduceMotion=*/true);
    EXPECT_TRUE(pill->spinner()->isVisible());
    EXPECT_FALSE(pill->spinner()->isTicking());
    recording.set(NotchRecordingState::recording, 1);
    EXPECT_FALSE(pill->isPulsing());
}

TEST_F(NotchRecordingIndicatorTest, AnIdleMeterNeitherTicksNorRepaints) {
    NotchRecordingIndicator* pill = showPill(/*reduceMotion=*/true);
    // The shell's drop-in moves on the test's clock: let it arrive, or its frames repaint the pill.
    auto* shell = static_cast<NotchShellView*>(hosting.rootView());
    clock.advance(5);
    shell->tick();
    ASSERT_FALSE(shell->isAnimating());
    recording.set(NotchRecordingState::paused, 3);
    // The starting form fades out on the test's clock.
    clock.advance(1);
    pill->tickTransitions();
    QApplication::processEvents();
    EXPECT_FALSE(pill->meter()->isLive());
    for (const double h : pill->meter()->barHeights()) EXPECT_DOUBLE_EQ(h, 3.0);
    PaintCounter counter;
    hosting.installEventFilter(&counter);
    pill->installEventFilter(&counter);
    // No timer of the pill runs, so nothing is left to repaint it.
    EXPECT_FALSE(pill->meter()->isTicking());
    EXPECT_FALSE(pill->isPulsing());
    EXPECT_FALSE(pill->spinner()->isTicking());
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
}

}  // namespace
}  // namespace notch

namespace notch {
namespace {

TEST_F(NotchRecordingIndicatorTest, TheDrawerSlidesDownWhileItFadesInAndOnlyFadesWithReduceMotion) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "full motion");
        state.setRecordingPillExpanded(false);
        NotchRecordingIndicator* pill = showPill(reduceMotion);
        recording.set(NotchRecordingState::recording, 5);
        EXPECT_DOUBLE_EQ(pill->drawerPresence(), 0);
        hosting.resize(760, 160);
        state.setRecordingPillExpanded(true);
        QApplication::processEvents();
        EXPECT_TRUE(pill->drawer()->isVisible());
        const auto stopTop = [&] {
            pill->drawer()->layout()->activate();
            return pill->stopButton()->y();
        };
        clock.advance(0.05);
        pill->tickDrawer();
        const double early = pill->drawerPresence();
        EXPECT_GT(early, 0);
        EXPECT_LT(early, 1);
        const int movingTop = stopTop();
        for (int i = 0; i < 120; ++i) {
            clock.advance(1.0 / 60);
            pill->tickDrawer();
        }
        EXPECT_DOUBLE_EQ(pill->drawerPresence(), 1);
        if (reduceMotion) EXPECT_EQ(movingTop, stopTop()) << "no slide, only the fade";
        else EXPECT_LT(movingTop, stopTop()) << "it comes from above its place";

        // Collapsing fades it out, then it goes.
        state.setRecordingPillExpanded(false);
        EXPECT_TRUE(pill->drawer()->isVisible());
        for (int i = 0; i < 120; ++i) {
            clock.advance(1.0 / 60);
            pill->tickDrawer();
        }
        EXPECT_DOUBLE_EQ(pill->drawerPresence(), 0);
        EXPECT_FALSE(pill->drawer()->isVisible());
    }
}

}  // namespace
}  // namespace notch

namespace notch {
namespace {

// Expanding, the compact Stop button stops taking clicks at once and its picture shrinks to
// 0.8 while it fades, the meter sliding over to the pill's edge; collapsing brings it back
// the same way. With reduce motion it only fades.
TEST_F(NotchRecordingIndicatorTest, TheCompactStopShrinksAwayAndComesBack) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "full motion");
        state.setRecordingPillExpanded(false);
        NotchRecordingIndicator* pill = showPill(reduceMotion);
        recording.set(NotchRecordingState::recording, 5);
        // The shell's drop-in arrives first.
        auto* shell = static_cast<NotchShellView*>(hosting.rootView());
        clock.advance(2);
        shell->tick();
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(pill->compactStopPresence(), 1);
        // How far the meter stands from the pill's right edge.
        const auto meterInset = [&] {
            pill->layout()->activate();
            for (QWidget* w = pill->meter()->parentWidget(); w != pill; w = w->parentWidget())
                if (w->layout()) w->layout()->activate();
            return pill->width() - pill->meter()->mapTo(pill, QPoint(0, 0)).x();
        };
        const int meterAtRest = meterInset();
        const auto settle = [&] {
            for (int i = 0; i < 120; ++i) {
                clock.advance(1.0 / 60);
                pill->tickDrawer();
            }
        };

        state.setRecordingPillExpanded(true);
        EXPECT_FALSE(pill->compactStop()->isVisible()) << "no longer a button";
        clock.advance(0.05);
        pill->tickDrawer();
        shell->tick();
        EXPECT_GT(pill->compactStopPresence(), 0);
        EXPECT_LT(pill->compactStopPresence(), 1);
        if (reduceMotion) EXPECT_DOUBLE_EQ(pill->compactStopScale(), 1);
        else {
            EXPECT_GT(pill->compactStopScale(), 0.8);
            EXPECT_LT(pill->compactStopScale(), 1);
        }
        const int meterMoving = meterInset();
        EXPECT_LT(meterMoving, meterAtRest) << "the room closes as it goes";
        if (!reduceMotion) {
            if (const char* folder = std::getenv("KC_SHOTS")) {
                QImage frame(hosting.size(), QImage::Format_ARGB32_Premultiplied);
                frame.fill(QColor(90, 110, 140));
                QPainter painter(&frame);
                hosting.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
                painter.end();
                frame.save(QString(folder) + "/pill-stop-leaving.png");
            }
        }
        settle();
        EXPECT_DOUBLE_EQ(pill->compactStopPresence(), 0);
        EXPECT_LT(meterInset(), meterMoving);

        state.setRecordingPillExpanded(false);
        EXPECT_TRUE(pill->compactStop()->isVisible()) << "a button again at once";
        EXPECT_EQ(meterInset(), meterAtRest);
        clock.advance(0.05);
        pill->tickDrawer();
        EXPECT_GT(pill->compactStop()->entranceOpacity(), 0);
        EXPECT_LT(pill->compactStop()->entranceOpacity(), 1);
        EXPECT_DOUBLE_EQ(pill->compactStop()->entranceScale(), pill->compactStopScale());
        settle();
        EXPECT_DOUBLE_EQ(pill->compactStop()->entranceOpacity(), 1);
        EXPECT_DOUBLE_EQ(pill->compactStop()->entranceScale(), 1);
    }
}

// The red dot, the compact Stop and the drawer's red capsule cast blurred red shadows that reach
// well past their edges (and past their frames); a paused dot casts none.
TEST_F(NotchRecordingIndicatorTest, TheRedControlsCastBlurredShadowsPastTheirFrames) {
    NotchRecordingIndicator* pill = showPill(true);  // no pulse ring beside the dot
    auto* shell = static_cast<NotchShellView*>(hosting.rootView());
    const auto settle = [&] {
        for (int i = 0; i < 120; ++i) {
            clock.advance(1.0 / 60);
            pill->tickDrawer();
            pill->tickTransitions();
            shell->tick();
        }
        QApplication::processEvents();
    };
    // How much redder than green the pill shows at `offset` from a control's top left corner.
    const auto redness = [&](const QWidget* control, QPoint offset) {
        const QImage image = hosting.grab().toImage();
        const QColor seen = image.pixelColor(control->mapTo(&hosting, QPoint(0, 0)) + offset);
        return seen.red() - seen.green();
    };
    constexpr int kShadowSeen = 4;
    recording.set(NotchRecordingState::recording, 5);
    settle();
    const QSize dot = pill->dot()->size();
    const QSize stop = pill->compactStop()->size();
    EXPECT_GE(redness(pill->dot(), {-2, dot.height() / 2}), kShadowSeen) << "left of the dot";
    // The Stop disc is 24 across, centred in its frame.
    EXPECT_GE(redness(pill->compactStop(), {stop.width() / 2 + 12 + 3, stop.height() / 2}), kShadowSeen)
        << "right of Stop";
    recording.set(NotchRecordingState::paused);
    settle();
    EXPECT_LT(redness(pill->dot(), {-2, dot.height() / 2}), 2) << "a paused dot casts none";

    recording.set(NotchRecordingState::recording);
    state.setRecordingPillExpanded(true);
    settle();
    const QSize drawerStop = pill->stopButton()->size();
    EXPECT_GE(redness(pill->stopButton(), {drawerStop.width() / 2, drawerStop.height() + 3}), kShadowSeen)
        << "under the drawer's Stop";
}

// How wide the ink of a drawer button's symbol and title is, drawn on black.
int drawerInkWidth(std::optional<double> fontSize) {
    DrawerButton button(QStringLiteral("Pause and think it over"), "pause.fill", DrawerButton::Style::quiet, 0);
    if (fontSize) {
        button.setFont(ui::interfaceFont(*fontSize, QFont::DemiBold));
        button.setFixedSize(button.sizeHint());
    }
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return testing_support::inkWidth(image, [](QRgb pixel) { return qGray(pixel) >= 128; });
}

// The drawer's 12.5-point titles are drawn at that size, not at the whole one beside it.
TEST_F(NotchRecordingIndicatorTest, DrawerTitlesAreDrawnAtTheirFractionalSize) {
    const int at12 = drawerInkWidth(12);
    const int at13 = drawerInkWidth(13);
    const int drawn = drawerInkWidth(std::nullopt);
    EXPECT_GT(drawn, at12);
    EXPECT_LT(drawn, at13);
}

}  // namespace
}  // namespace notch
