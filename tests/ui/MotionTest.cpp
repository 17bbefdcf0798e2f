#include "ui/Motion.h"

#include <gtest/gtest.h>

#include "foundation/Clock.h"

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

}  // namespace
}  // namespace ui
