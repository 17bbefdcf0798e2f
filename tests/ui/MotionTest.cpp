#include "ui/Motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QVariant>

#include "foundation/Clock.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"

namespace ui {
namespace {

// Steps `value` in frames of 1/60 s until it rests (at most `limit` seconds); returns the
// seconds it took.
double settle(MotionValue& value, double limit = 5) {
    double seconds = 0;
    while (value.isMoving() && seconds < limit) {
        value.step(1.0 / 60);
        seconds += 1.0 / 60;
    }
    return seconds;
}

TEST(MotionValueTest, WaitsOutItsDelayThenFollowsItsCurveToTheTarget) {
    struct Case {
        const char* name;
        MotionValue::Curve curve;
        double delay;
    };
    const Case cases[] = {
        {"spring after a delay", SpringCurve{0.4, 0.86, 0}, 0.07},
        {"ease-out at once", EaseCurve{EaseCurve::Kind::easeOut, 0.12}, 0},
        {"ease-in-out after a delay", EaseCurve{EaseCurve::Kind::easeInOut, 0.16}, 0.2},
    };
    for (const Case& c : cases) {
        MotionValue value(0);
        value.animateTo(1, c.curve, c.delay);
        EXPECT_TRUE(value.isMoving()) << c.name;
        if (c.delay > 0) {
            value.step(c.delay * 0.9);
            EXPECT_EQ(value.value(), 0) << c.name << ": nothing moves during the delay";
            EXPECT_TRUE(value.isMoving()) << c.name << ": a waiting value still counts as moving";
            value.step(c.delay * 0.1);
        }
        value.step(0.03);
        EXPECT_GT(value.value(), 0) << c.name;
        EXPECT_LT(value.value(), 1) << c.name;
        settle(value);
        EXPECT_FALSE(value.isMoving()) << c.name;
        EXPECT_EQ(value.value(), 1) << c.name << ": it settles exactly on the target";
    }
    // An eased move takes its duration, not a frame more.
    MotionValue eased(1);
    eased.animateTo(0, EaseCurve{EaseCurve::Kind::easeOut, 0.12});
    eased.step(0.119);
    EXPECT_GT(eased.value(), 0);
    eased.step(0.001);
    EXPECT_EQ(eased.value(), 0);
}

TEST(MotionValueTest, ANewTargetStartsFromWhereItIsAndJumpStops) {
    MotionValue value(0);
    value.animateTo(1, EaseCurve{EaseCurve::Kind::linear, 1});
    value.step(0.5);
    EXPECT_NEAR(value.value(), 0.5, 1e-9);
    // Turned back midway, on another kind of curve: no jump.
    value.animateTo(0, SpringCurve{0.28, 0.86, 0});
    EXPECT_NEAR(value.value(), 0.5, 1e-9);
    value.step(1.0 / 60);
    EXPECT_LT(value.value(), 0.5);
    value.jumpTo(0.25);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(value.value(), 0.25);
    EXPECT_EQ(value.target(), 0.25);
}

TEST(MotionTickerTest, StepsByTheClocksSecondsAndStopsWhenNothingMoves) {
    foundation::FakeClock clock;
    std::vector<double> steps;
    int wanted = 3;
    MotionTicker ticker(clock, [&](double seconds) {
        steps.push_back(seconds);
        return static_cast<int>(steps.size()) < wanted;
    });
    EXPECT_FALSE(ticker.isActive()) << "idle until started";
    ticker.start();
    EXPECT_TRUE(ticker.isActive());
    clock.advance(0.016);
    ticker.tick();
    clock.advance(0.05);  // a late frame
    ticker.tick();
    ticker.start();  // already running: the count goes on from the last step
    clock.advance(0.01);
    ticker.tick();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[0], 0.016, 1e-9);
    EXPECT_NEAR(steps[1], 0.05, 1e-9);
    EXPECT_NEAR(steps[2], 0.01, 1e-9);
    EXPECT_FALSE(ticker.isActive()) << "it stops once nothing moves";
}

// The displacement of a spring let go at distance 1 and at rest, t seconds later: the
// textbook solution for each kind of damping.
double released(const SpringCurve& spring, double t) {
    const double w = 2 * std::numbers::pi / spring.response;
    const double z = spring.dampingFraction;
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        return std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
    }
    if (z == 1) return std::exp(-w * t) * (1 + w * t);
    const double s = w * std::sqrt(z * z - 1);
    const double r1 = -z * w + s, r2 = -z * w - s;
    return (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

TEST(SpringValueTest, FollowsTheDampedOscillatorWhateverTheFrameTimes) {
    const SpringCurve springs[] = {{0.28, 0.86, 0}, {0.5, 0.3, 0}, {0.3, 1.0, 0}, {0.4, 1.6, 0}};
    for (const SpringCurve& spring : springs) {
        SCOPED_TRACE(spring.dampingFraction);
        SpringValue value(1);
        value.setTarget(0);
        // Frames of uneven length, as a busy main thread delivers them.
        const double frames[] = {1.0 / 60, 0.05, 0.004, 1.0 / 30, 0.1, 1.0 / 120};
        double t = 0;
        for (int i = 0; i < 12; ++i) {
            const double dt = frames[i % 6];
            value.step(dt, spring);
            t += dt;
            EXPECT_NEAR(value.value(), released(spring, t), 1e-9) << "after " << t << " s";
        }
    }
    // The peak overshoot of an underdamped spring is exp(-πζ/√(1-ζ²)) of the distance.
    const SpringCurve bouncy{0.5, 0.3, 0};
    SpringValue value(1);
    value.setTarget(0);
    double deepest = 0;
    while (value.step(1.0 / 240, bouncy)) deepest = std::min(deepest, value.value());
    EXPECT_NEAR(-deepest, std::exp(-std::numbers::pi * 0.3 / std::sqrt(1 - 0.09)), 1e-3);
    EXPECT_EQ(value.value(), 0) << "it comes to rest exactly on the target";
}

TEST(MotionAnimationTest, MovesAPropertyOnTheMotionClockAndJumpsUnderReduceMotion) {
    foundation::FakeClock clock;
    useMotionClock(&clock);
    QObject target;
    target.setProperty("lift", 0.0);
    auto* lift = new MotionAnimation(&target, "lift");
    int finished = 0;
    QObject::connect(lift, &MotionAnimation::finished, [&] { ++finished; });
    const SpringCurve spring{0.26, 0.78, 0};
    lift->animateTo(1, spring);
    double t = 0;
    for (int frame = 0; frame < 6; ++frame) {
        clock.advance(1.0 / 60);
        t += 1.0 / 60;
        lift->tick();
        EXPECT_NEAR(target.property("lift").toDouble(), 1 - released(spring, t), 1e-9);
    }
    for (int frame = 0; frame < 600 && lift->isMoving(); ++frame) {
        clock.advance(1.0 / 60);
        lift->tick();
    }
    EXPECT_EQ(target.property("lift").toDouble(), 1.0);
    EXPECT_EQ(finished, 1);

    lift->animateTo(0, spring, /*reduceMotion=*/true);
    EXPECT_EQ(target.property("lift").toDouble(), 0.0) << "no movement under reduce motion";
    EXPECT_FALSE(lift->isMoving());
    lift->animateTo(1, spring, true, EaseCurve{EaseCurve::Kind::linear, 0.2});
    clock.advance(0.1);
    lift->tick();
    EXPECT_NEAR(target.property("lift").toDouble(), 0.5, 1e-9) << "the reduced curve when one is given";
    useMotionClock(nullptr);
}

// A new text cross-fades: the old picture lies over the label fading out while the label fades
// in, and both go back to plain drawing at the end; under reduce motion it changes at once.
TEST(CrossFadeTest, TheOldPictureFadesOutOverTheNewText) {
    testing_support::ensureApplication();
    foundation::FakeClock clock;
    useMotionClock(&clock);
    QWidget window;
    window.resize(200, 60);
    auto* label = new QLabel(QStringLiteral("Looking for private details…"), &window);
    label->setGeometry(10, 10, 180, 20);
    window.show();
    const auto overlays = [&] { return int(window.children().size()); };
    const int before = overlays();

    crossFade(*label, [&] { label->setText(QStringLiteral("Found 2 private details.")); },
              EaseCurve{EaseCurve::Kind::easeInOut, 0.2});
    EXPECT_EQ(label->text(), "Found 2 private details.");
    ASSERT_NE(label->graphicsEffect(), nullptr);
    EXPECT_EQ(overlays(), before + 1) << "the old picture over the label";
    auto* fade = window.findChild<MotionAnimation*>();
    ASSERT_NE(fade, nullptr);
    clock.advance(0.1);
    fade->tick();
    EXPECT_GT(fade->value(), 0);
    EXPECT_LT(fade->value(), 1);
    clock.advance(0.2);
    fade->tick();
    EXPECT_TRUE(testing_support::processEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the main loop's work
        return overlays() == before;
    }));
    EXPECT_EQ(label->graphicsEffect(), nullptr);

    setEditorReduceMotion(true);
    crossFade(*label, [&] { label->setText(QStringLiteral("Nothing private found.")); },
              EaseCurve{EaseCurve::Kind::easeInOut, 0.2});
    EXPECT_EQ(label->text(), "Nothing private found.");
    EXPECT_EQ(label->graphicsEffect(), nullptr);
    EXPECT_EQ(overlays(), before);
    setEditorReduceMotion(false);
    useMotionClock(nullptr);
}

}  // namespace
}  // namespace ui
