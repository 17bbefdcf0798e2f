#include <gtest/gtest.h>

#include "studio/timeline/StudioTimelinePlayheadLayout.h"
#include "studio/timeline/StudioTimelineRulerMarks.h"

namespace studio {
namespace {

using Marks = StudioTimelineRulerMarks;

double twentyWide(const QString&) { return 20; }

TEST(StudioTimelineRulerMarks, StepsNeedRoomForTheirLabels) {
    struct Case { double pointsPerSecond; double step; };
    // Sub-second steps need 220 points between labels, whole seconds 110.
    for (const Case& c : {Case{3000, 0.1}, Case{1100, 0.2}, Case{440, 0.5}, Case{439.9, 1}, Case{110, 1},
                          Case{100, 2}, Case{7.4, 15}, Case{0.19, 600}, Case{0.01, 1800}}) {
        EXPECT_DOUBLE_EQ(Marks::labelStep(c.pointsPerSecond), c.step) << c.pointsPerSecond << " points a second";
    }
}

TEST(StudioTimelineRulerMarks, DotsFollowTheStepsLeadingDigits) {
    struct Case { double step; double pointsPerSecond; int dots; };
    for (const Case& c : {
             Case{1, 200, 5},      // 10, 5, 2 give parts of 20, 40, 100 points
             Case{0.2, 1100, 4},   // 4, 2
             Case{15, 8, 3},       // 3: parts of 40 points
             Case{15, 7.4, 1},     // under 120 points: no dots
             Case{30, 5, 3},       // 6, 3
             Case{60, 4, 6},       // 6, 2
             Case{600, 0.19, 2},   // 114 points: 6 parts too narrow, 2 fit
             Case{120, 1, 2},      // any other digits: 10, 5, 2
         }) {
        EXPECT_EQ(Marks::dotCountFor(c.step, c.pointsPerSecond), c.dots) << c.step << " s at " << c.pointsPerSecond;
    }
}

TEST(StudioTimelineRulerMarks, LabelsWholeSecondsAboveASecondStepAndTenthsBelow) {
    EXPECT_EQ(Marks::labelText(65, 1).toStdString(), "1:05");
    EXPECT_EQ(Marks::labelText(59.6, 5).toStdString(), "1:00");
    EXPECT_EQ(Marks::labelText(600, 60).toStdString(), "10:00");
    EXPECT_EQ(Marks::labelText(3600, 300).toStdString(), "60:00");
    EXPECT_EQ(Marks::labelText(3902.5, 60).toStdString(), "65:03") << "halves away from zero";
    EXPECT_EQ(Marks::labelText(65.5, 0.5).toStdString(), "1:05.5");
}

TEST(StudioTimelineRulerMarks, NothingForTinyRecordingsNoScaleOrANarrowStrip) {
    EXPECT_EQ(Marks::make(0.2, 100, 0, 1000, twentyWide).step, 0);
    EXPECT_TRUE(Marks::make(10, 0, 0, 1000, twentyWide).labels.empty());
    EXPECT_TRUE(Marks::make(10, 100, 0, 60, twentyWide).dots.empty());
    EXPECT_EQ(Marks::make(10, 100, 0, 61, twentyWide).step, 2);
}

TEST(StudioTimelineRulerMarks, LabelsStartOneStepInAndStayInsideTheStrip) {
    // 10 s at 200 points a second in a 1,000-point strip: a label every second, 4 dots between.
    const Marks marks = Marks::make(10, 200, 0, 1000, twentyWide);
    ASSERT_EQ(marks.labels.size(), 5u);
    EXPECT_EQ(marks.labels.front().time, 1) << "no label at 0:00";
    EXPECT_EQ(marks.labels.front().text.toStdString(), "0:01");
    EXPECT_EQ(marks.labels.front().left, 190);
    EXPECT_EQ(marks.labels.back().left, 980) << "a label on the right edge ends there";
    ASSERT_GE(marks.dots.size(), 4u);
    EXPECT_EQ(marks.dots[0], 40);
    EXPECT_EQ(marks.dots[3], 160);

    // Scrolled so that the 1 s label would be centred 5 points in: pushed to the left edge.
    const Marks scrolled = Marks::make(10, 200, 195, 1000, twentyWide);
    ASSERT_FALSE(scrolled.labels.empty());
    EXPECT_EQ(scrolled.labels.front().time, 1);
    EXPECT_EQ(scrolled.labels.front().left, 0);

    // Scrolled so that the 1 s label lies wholly left of the strip and the 7 s label wholly
    // right of it: both are left out rather than pulled over their neighbours.
    const Marks between = Marks::make(10, 200, 215, 1000, twentyWide);
    ASSERT_FALSE(between.labels.empty());
    EXPECT_EQ(between.labels.front().time, 2);
    EXPECT_EQ(between.labels.back().time, 6);
    EXPECT_EQ(between.labels.back().left, 1200 - 215 - 10);

    // Dots stop short of the end of the recording.
    const Marks whole = Marks::make(2.5, 400, 0, 1000, twentyWide);
    for (double x : whole.dots) EXPECT_LT(x, 2.5 * 400);
}

TEST(StudioTimelineRulerMarks, ALongRecordingVisitsOnlyTheStepsInView) {
    // Ten hours at half a point a second: a 300 s step; in view 18,000 … 20,000 s.
    const Marks marks = Marks::make(36000, 0.5, 9000, 1000, twentyWide);
    EXPECT_EQ(marks.step, 300);
    ASSERT_FALSE(marks.labels.empty());
    EXPECT_LE(marks.labels.size(), 8u);
    EXPECT_GE(marks.labels.front().time, 18000);
    EXPECT_LE(marks.labels.back().time, 20100);
}

// --- The playhead

using Layout = StudioTimelinePlayheadLayout;

// 100 s at zoom 4 in 1,000 points: 40 points a second.
constexpr StudioTimelineScale kRulerScale{.viewportWidth = 1000, .duration = 100, .zoom = 4};

TEST(StudioTimelinePlayheadLayout, PlayheadSitsAtItsTimeAndHidesOutOfView) {
    const Layout in = Layout::make(kRulerScale, 1000, {1000, 200}, 30, std::nullopt);
    EXPECT_EQ(in.x, 200);
    EXPECT_TRUE(in.isOnScreen);
    EXPECT_EQ(in.line, QRectF(199.25, 11, 1.5, 189));
    EXPECT_EQ(in.knob, QRectF(186, 0, 28, 12));
    struct Case { double scrollX; bool onScreen; };
    // The playhead at 25 s is at content x 1,000.
    for (const Case& c : {Case{1001.5, true}, Case{1001.6, false}, Case{-1.5, true}, Case{-1.6, false}}) {
        EXPECT_EQ(Layout::make(kRulerScale, c.scrollX, {1000, 200}, 25, std::nullopt).isOnScreen, c.onScreen)
            << "scrolled to " << c.scrollX;
    }
}

TEST(StudioTimelinePlayheadLayout, HoverLineAndPillKeepClearOfThePlayhead) {
    struct Case {
        const char* name;
        double currentTime;
        double hoverTime;
        bool line;
        std::optional<double> pillLeft;
    };
    // Scrolled by 1,000: the playhead at 30 s is at x 200.
    const Case cases[] = {
        {"far from the playhead", 30, 40, true, 577},
        {"within 1.5 points of it: nothing", 30, 30.03, false, std::nullopt},
        {"within 31 points: the line alone", 30, 30.5, true, std::nullopt},
        {"out of view: nothing", 30, 60, false, std::nullopt},
        {"pill near the right edge ends there", 30, 49.9, true, 954},
        {"pill near the left edge starts there", 30, 25.2, true, 0},
        {"the playhead out of view: the hover still shows", 10, 30, true, 177},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout layout = Layout::make(kRulerScale, 1000, {1000, 200}, c.currentTime, c.hoverTime);
        EXPECT_EQ(layout.hoverLine.has_value(), c.line);
        EXPECT_EQ(layout.hoverPill.has_value(), c.pillLeft.has_value());
        if (layout.hoverPill && c.pillLeft) {
            EXPECT_NEAR(layout.hoverPill->left(), *c.pillLeft, 1e-9);
            EXPECT_EQ(layout.hoverPill->top(), -3);
        }
    }
}

TEST(StudioTimelinePlayheadLayout, ScrubbingHoldsToTheRecording) {
    struct Case { double duration, pointsPerSecond, scrollX, x, time; };
    for (const Case& c : {Case{100, 40, 1000, 200, 30}, Case{100, 40, 1000, -5000, 0},
                          Case{100, 40, 1000, 9000, 100}, Case{0, 40, 0, 300, 0}, Case{100, 0, 0, 300, 0}}) {
        EXPECT_DOUBLE_EQ(Layout::scrubTime(c.duration, c.pointsPerSecond, c.scrollX, c.x), c.time)
            << c.duration << " s, x " << c.x;
    }
}

}  // namespace
}  // namespace studio
