#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "studio/timeline/StudioTimelineEditorState.h"

namespace studio {
namespace {

using State = StudioTimelineEditorState;

State state(double zoom, double width, double scrollX) {
    State made;
    made.zoom = zoom;
    made.viewportWidth = width;
    made.scrollX = scrollX;
    return made;
}

TEST(StudioTimelineEditorState, ZoomKeepsTheAnchorInPlaceWithinTheContent) {
    struct Case {
        const char* name;
        State before;
        double duration;
        double factor;
        std::optional<double> anchor;
        bool changes;
        double zoom;
        double scrollX;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // The playhead at 25 % of a 1,000-point view stays 250 points from the left edge.
        {"anchor kept on screen", state(1, 1000, 0), 10, 1.6, 2.5, true, 1.6, 150},
        // The anchor would need a negative offset.
        {"zooming out near the start scrolls to 0", state(2, 1000, 0), 10, 0.625, 2, true, 1.25, 0},
        {"an anchor before the start counts as 0", state(2, 1000, 500), 10, 1.6, -5, true, 2.4, 500},
        // 2 × 1.6 is past the deepest zoom of a 10 s recording (2.4): held there.
        {"capped at the deepest zoom", state(2, 1000, 500), 10, 1.6, 5, true, 2.4, 700},
        {"anchor at the end scrolls to the last offset", state(1.6, 1000, 600), 10, 1.5, 10, true, 2.4, 1400},
        {"no anchor: the middle of the view", state(2, 1000, 200), 100, 2, std::nullopt, true, 4, 900},
        {"zooming out below 1 is held at 1", state(1.2, 1000, 100), 10, 0.625, 5, true, 1, 0},
        {"already at zoom 1: nothing", state(1, 1000, 0), 10, 0.625, 5, false, 1, 0},
        {"a tiny step: nothing", state(2, 1000, 300), 10, 1.00001, 5, false, 2, 300},
        {"empty recording: nothing", state(1, 1000, 0), 0, 1.6, 0, false, 1, 0},
        {"a zero factor: nothing", state(2, 1000, 300), 10, 0, 5, false, 2, 300},
        {"a non-finite factor: nothing", state(2, 1000, 300), 10, nan, 5, false, 2, 300},
        {"before the first layout nothing zooms", state(1, 1, 0), 10, 1.6, 5, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State s = c.before;
        EXPECT_EQ(s.zoomTimeline(c.factor, c.anchor, c.duration), c.changes);
        EXPECT_NEAR(s.zoom, c.zoom, 1e-9);
        EXPECT_NEAR(s.scrollX, c.scrollX, 1e-9);
    }
}

TEST(StudioTimelineEditorState, ZoomInThenOutComesBackAroundTheSameAnchor) {
    State s = state(1, 1000, 0);
    ASSERT_TRUE(s.zoomTimeline(State::zoomStep, 30.0, 60));
    const double onScreen = s.scale(60).x(30) - s.scrollX;
    ASSERT_TRUE(s.zoomTimeline(State::zoomStep, 30.0, 60));
    EXPECT_NEAR(s.scale(60).x(30) - s.scrollX, onScreen, 1e-9);
    ASSERT_TRUE(s.zoomTimeline(1 / State::zoomStep, 30.0, 60));
    ASSERT_TRUE(s.zoomTimeline(1 / State::zoomStep, 30.0, 60));
    EXPECT_NEAR(s.zoom, 1, 1e-9);
    EXPECT_NEAR(s.scrollX, 0, 1e-9);
}

TEST(StudioTimelineEditorState, AnchorIsThePlayheadWhileItIsInView) {
    struct Case {
        const char* name;
        State s;
        double duration;
        double currentTime;
        double anchor;
    };
    const Case cases[] = {
        {"playhead in view", state(4, 1000, 1000), 100, 30, 30},
        {"playhead on the right edge", state(4, 1000, 1000), 100, 50, 50},
        {"playhead left of the view: the middle", state(4, 1000, 1000), 100, 10, 37.5},
        {"playhead right of the view: the middle", state(4, 1000, 1000), 100, 80, 37.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.s.zoomAnchorTime(c.currentTime, c.duration), c.anchor);
    }
}

TEST(StudioTimelineEditorState, RevealScrollsOnlyNearTheEdgesAndOnlyWhenZoomed) {
    struct Case {
        const char* name;
        State s;
        double time;
        bool playing;
        bool scrolls;
        double scrollX;
    };
    // A 100 s recording at zoom 4 in a 1,000-point view: 40 points a second.
    const Case cases[] = {
        {"well inside: nothing", state(4, 1000, 0), 20, true, false, 0},
        {"48 points from the right edge: nothing yet", state(4, 1000, 0), 23.8, true, false, 0},
        // 960 > 952: put a third of the way in while playing.
        {"near the right edge while playing", state(4, 1000, 0), 24, true, true, 960 - 1000.0 / 3},
        {"near the right edge when paused: centred", state(4, 1000, 0), 24, false, true, 460},
        {"left of the view: centred, not before 0", state(4, 1000, 2000), 5, false, true, 0},
        {"the end: the last offset", state(4, 1000, 0), 100, false, true, 3000},
        {"everything fits: never", state(1, 1000, 0), 99, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State s = c.s;
        EXPECT_EQ(s.revealPlayhead(c.time, 100, c.playing), c.scrolls);
        EXPECT_NEAR(s.scrollX, c.scrollX, 1e-9);
    }
}

TEST(StudioTimelineEditorState, WidthChangesHoldTheZoomAndFitResets) {
    State s = state(2.4, 1000, 1400);
    s.setViewportWidth(2000, 10);  // the deepest zoom of 10 s in 2,000 points is 1.2
    EXPECT_DOUBLE_EQ(s.zoom, 1.2);
    EXPECT_DOUBLE_EQ(s.scrollX, 1400) << "holding the zoom leaves the offset";
    s.setViewportWidth(-5, 10);
    EXPECT_EQ(s.viewportWidth, 1);
    EXPECT_EQ(s.zoom, 1);

    State zoomed = state(3, 1000, 900);
    EXPECT_TRUE(zoomed.fitTimeline());
    EXPECT_EQ(zoomed.zoom, 1);
    EXPECT_EQ(zoomed.scrollX, 0);
    EXPECT_FALSE(zoomed.fitTimeline());
}

TEST(StudioTimelineEditorState, UserScrollsFollowOnlyRealMovesInsideTheContent) {
    State s = state(2, 1000, 100);
    EXPECT_FALSE(s.scrollTo(100.005, 10));
    EXPECT_EQ(s.scrollX, 100);
    EXPECT_TRUE(s.scrollTo(400, 10));
    EXPECT_EQ(s.scrollX, 400);
    EXPECT_TRUE(s.scrollTo(5000, 10));
    EXPECT_EQ(s.scrollX, 1000) << "held to the last offset";
    EXPECT_TRUE(s.scrollTo(-20, 10));
    EXPECT_EQ(s.scrollX, 0);
}

TEST(StudioTimelineEditorState, VisibleRangeWidensTheViewBy120PointsEachSide) {
    struct Case {
        const char* name;
        double scrollX, width, duration, zoom;
        State::Range range;
    };
    const Case cases[] = {
        // 40 points a second: 120 points are 3 s.
        {"middle", 1000, 1000, 100, 4, {22, 53}},
        {"start", 0, 1000, 100, 4, {0, 28}},
        {"end", 3000, 1000, 100, 4, {72, 100}},
        {"whole recording at zoom 1", 0, 1000, 100, 1, {0, 100}},
        {"empty recording", 0, 1000, 0, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const State::Range range = State::visibleRange(c.scrollX, c.width, c.duration, c.zoom);
        EXPECT_NEAR(range.lower, c.range.lower, 1e-9);
        EXPECT_NEAR(range.upper, c.range.upper, 1e-9);
    }
}

TEST(StudioTimelineEditorState, SliderIsLogarithmicAndReadoutRounds) {
    EXPECT_DOUBLE_EQ(State::zoomSliderValue(1, 100), 0);
    EXPECT_DOUBLE_EQ(State::zoomSliderValue(10, 100), 0.5) << "the middle is the geometric mean";
    EXPECT_DOUBLE_EQ(State::zoomSliderValue(100, 100), 1);
    EXPECT_DOUBLE_EQ(State::zoomSliderValue(3, 1), 0) << "nothing to zoom reads 0";
    EXPECT_NEAR(State::zoomForSliderValue(0.5, 100), 10, 1e-9);
    EXPECT_DOUBLE_EQ(State::zoomForSliderValue(0.7, 1), 1);
    struct Case { double zoom; const char* text; };
    for (const Case& c : {Case{2.345, "235%"}, Case{1, "100%"}, Case{1.25, "125%"}, Case{0.994, "99%"}}) {
        EXPECT_EQ(State::zoomReadout(c.zoom), c.text) << c.zoom;
    }
}

}  // namespace
}  // namespace studio
