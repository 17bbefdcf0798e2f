#include "studio/zoom/ViewportTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using recorder::PointerCaptureFile;
using recorder::PointerTravelSample;
using studio::RecordingClipTimeline;
using studio::zoom::CardAngle;
using studio::zoom::Point;
using studio::zoom::TiltPreset;
using studio::zoom::ViewportFrame;
using studio::zoom::ViewportTimeline;
using studio::zoom::ZoomAnchorMode;
using studio::zoom::ZoomCue;
using studio::zoom::ZoomStyle;

ZoomCue cueOf(double start, double end, double zoom = 2, ZoomStyle style = ZoomStyle::smooth) {
    ZoomCue cue;
    cue.start = start;
    cue.end = end;
    cue.zoom = zoom;
    cue.style = style;
    cue.anchorMode = ZoomAnchorMode::pinnedAnchor;
    return cue;
}

std::size_t frameAt(double seconds) { return static_cast<std::size_t>(std::lround(seconds * 120)); }

double peakBetween(const ViewportTimeline& timeline, double from, double to) {
    double peak = 0;
    for (std::size_t i = frameAt(from); i <= frameAt(to); ++i) peak = std::max(peak, timeline.frames()[i].magnification);
    return peak;
}

TEST(ViewportTimeline, EmptyForNoLength) {
    EXPECT_EQ(ViewportTimeline({cueOf(0, 1)}, {}, RecordingClipTimeline{}), ViewportTimeline::empty());
    const auto& empty = ViewportTimeline::empty();
    EXPECT_EQ(empty.frame(3), ViewportFrame{});
    EXPECT_EQ(empty.zoomAmount(3), 0);
    EXPECT_EQ(empty.angle(-1), CardAngle::flat());
}

TEST(ViewportTimeline, ShortestRecordingHasTwoFrames) {
    const ViewportTimeline timeline({}, {}, RecordingClipTimeline::wholeSource(0.004));
    ASSERT_EQ(timeline.frames().size(), 2u);
    EXPECT_EQ(timeline.duration(), 0.004);
}

TEST(ViewportTimeline, NoCuesStaysFlatAndWhole) {
    const ViewportTimeline timeline({}, {}, RecordingClipTimeline::wholeSource(3));
    ASSERT_EQ(timeline.frames().size(), 361u);
    for (std::size_t i = 0; i < timeline.frames().size(); ++i) {
        EXPECT_EQ(timeline.frames()[i], ViewportFrame{});
        EXPECT_EQ(timeline.angles()[i], CardAngle::flat());
        EXPECT_EQ(timeline.zoomAmounts()[i], 0);
    }
}

TEST(ViewportTimeline, StartsZoomedInsideACueAndApproachesALaterOne) {
    ZoomCue first = cueOf(0, 3, 2);
    first.pinnedPoint = Point{0.3, 0.3};
    const ViewportTimeline inside({first}, {}, RecordingClipTimeline::wholeSource(10));
    EXPECT_DOUBLE_EQ(inside.frames()[0].magnification, 2);
    EXPECT_DOUBLE_EQ(inside.frames()[0].anchor.x, 0.3);

    const ViewportTimeline later({cueOf(1, 4, 2)}, {}, RecordingClipTimeline::wholeSource(10));
    EXPECT_EQ(later.frames()[frameAt(0.69)].magnification, 1);  // anticipation begins 0.3 s ahead
    EXPECT_GT(later.frames()[frameAt(1.0)].magnification, 1.01);
    EXPECT_NEAR(later.frames()[frameAt(3.0)].magnification, 2, 0.01);
}

TEST(ViewportTimeline, CutCuesJumpInAndOutWithinOneFrame) {
    for (const bool skips : {false, true}) {
        SCOPED_TRACE(skips ? "skipsEasing" : "cut");
        ZoomCue cue = cueOf(2, 4, 2.5, skips ? ZoomStyle::smooth : ZoomStyle::cut);
        cue.skipsEasing = skips;
        cue.angle = TiltPreset::hero;
        const ViewportTimeline timeline({cue}, {}, RecordingClipTimeline::wholeSource(10));
        const auto& frames = timeline.frames();
        EXPECT_EQ(frames[frameAt(2) - 1].magnification, 1);
        EXPECT_EQ(frames[frameAt(2)].magnification, 2.5);
        EXPECT_EQ(timeline.angles()[frameAt(2)], CardAngle::zoomAngle(TiltPreset::hero));
        EXPECT_EQ(timeline.angles()[frameAt(2) - 1], CardAngle::flat());
        EXPECT_EQ(frames[frameAt(4)].magnification, 2.5);
        EXPECT_EQ(frames[frameAt(4) + 1].magnification, 1);
        EXPECT_EQ(timeline.angles()[frameAt(4) + 1], CardAngle::flat());
    }
}

TEST(ViewportTimeline, SnappyNeverShowsLessThanTheFrame) {
    const ViewportTimeline timeline({cueOf(1, 3, 2, ZoomStyle::snappy)}, {}, RecordingClipTimeline::wholeSource(8));
    const auto& frames = timeline.frames();
    EXPECT_NEAR(peakBetween(timeline, 0, 3), 2.0, 0.001);
    EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](const ViewportFrame& f) { return f.magnification >= 1; }));
}

TEST(ViewportTimeline, BridgesGapsUpToPointNineSeconds) {
    const ViewportTimeline bridged({cueOf(2, 4), cueOf(4.8, 7)}, {}, RecordingClipTimeline::wholeSource(12));
    EXPECT_GT(bridged.frame(4.4).magnification, 1.95);
    const ViewportTimeline apart({cueOf(2, 4), cueOf(5, 7)}, {}, RecordingClipTimeline::wholeSource(12));
    EXPECT_LT(apart.frame(4.6).magnification, 1.3);
}

TEST(ViewportTimeline, EverySeparateZoomPeaksAtAmountOne) {
    const ViewportTimeline timeline({cueOf(1, 3, 2), cueOf(7, 9, 3)}, {}, RecordingClipTimeline::wholeSource(14));
    const auto& amounts = timeline.zoomAmounts();
    const auto peak = [&](double from, double to) {
        return *std::max_element(amounts.begin() + frameAt(from), amounts.begin() + frameAt(to));
    };
    EXPECT_EQ(peak(0, 5), 1);
    EXPECT_EQ(peak(5, 12), 1);
    EXPECT_EQ(timeline.zoomAmount(5.8), 0);  // settled between the two
    EXPECT_EQ(amounts.front(), 0);
}

TEST(ViewportTimeline, LookupsClampAndInterpolate) {
    const ViewportTimeline timeline({cueOf(0.5, 2, 2)}, {}, RecordingClipTimeline::wholeSource(3));
    const auto& frames = timeline.frames();
    EXPECT_EQ(timeline.frame(99), frames.back());
    EXPECT_EQ(timeline.frame(-1), frames.front());
    EXPECT_EQ(timeline.frame(std::numeric_limits<double>::quiet_NaN()), frames.front());
    const double t = frameAt(1) + 0.5;
    EXPECT_DOUBLE_EQ(timeline.frame(t / 120).magnification,
                     (frames[frameAt(1)].magnification + frames[frameAt(1) + 1].magnification) / 2);
}

}  // namespace
