#include "studio/zoom/ZoomTargets.h"

#include <gtest/gtest.h>

namespace {

using recorder::PointerCaptureFile;
using recorder::PointerPressEvent;
using recorder::PointerTravelSample;
using studio::RecordingClipTimeline;
using studio::zoom::Point;
using studio::zoom::ZoomAnchorMode;
using studio::zoom::ZoomCue;
using studio::zoom::ZoomStyle;
using studio::zoom::ZoomTargetPlanner;

ZoomCue zoomCueOf(double start, double end, double zoom = 2, ZoomStyle style = ZoomStyle::smooth) {
    ZoomCue cue;
    cue.start = start;
    cue.end = end;
    cue.zoom = zoom;
    cue.style = style;
    return cue;
}

PointerCaptureFile stillPointer(double until, Point at = {0.5, 0.5}) {
    PointerCaptureFile pointer;
    for (double t = 0; t <= until; t += 0.1) pointer.travel.push_back(PointerTravelSample{t, at.x, at.y});
    return pointer;
}

void addClick(PointerCaptureFile& pointer, double time, Point at) {
    pointer.presses.push_back(PointerPressEvent{time, at.x, at.y, 0, PointerPressEvent::PressPhase::down});
    pointer.presses.push_back(PointerPressEvent{time + 0.05, at.x, at.y, 0, PointerPressEvent::PressPhase::up});
}

TEST(ZoomTargets, ShortensCuesEndingInTheLastSecond) {
    const auto clip = RecordingClipTimeline::wholeSource(30);
    ZoomCue cut = zoomCueOf(10, 29.5, 2, ZoomStyle::cut);
    const ZoomTargetPlanner planner({zoomCueOf(10, 29.5), zoomCueOf(10, 29.97), cut, zoomCueOf(28.6, 29.0)}, {}, clip);
    const auto& cues = planner.adjustedCues();
    EXPECT_NEAR(cues[0].end, 28.9, 1e-12);
    EXPECT_EQ(cues[1].end, 29.97);
    EXPECT_EQ(cues[2].end, 29.5);
    EXPECT_NEAR(cues[3].end, 29.1, 1e-12);  // lengthened: start + 0.5
}

TEST(ZoomTargets, CueInEffectBridgesShortGapsOnly) {
    const auto clip = RecordingClipTimeline::wholeSource(60);
    struct Case {
        const char* name;
        double secondStart;
        ZoomStyle secondStyle;
        bool bridged;
    };
    for (const Case c : {Case{"gap 0.8", 12.8, ZoomStyle::smooth, true}, Case{"gap 1.0", 13.0, ZoomStyle::smooth, false},
                         Case{"cut never bridged", 12.8, ZoomStyle::cut, false}}) {
        SCOPED_TRACE(c.name);
        const ZoomTargetPlanner planner({zoomCueOf(10, 12), zoomCueOf(c.secondStart, 15, 2, c.secondStyle)}, {}, clip);
        const ZoomCue* inEffect = planner.cueInEffect(12.4);
        EXPECT_EQ(inEffect != nullptr, c.bridged);
        if (inEffect) { EXPECT_EQ(inEffect->start, 10); }
    }
}

TEST(ZoomTargets, ExplicitCueWinsOverImplicitOne) {
    ZoomCue implicitPinned = zoomCueOf(0, 10);
    implicitPinned.anchorMode = ZoomAnchorMode::pinnedAnchor;
    implicitPinned.isImplicit = true;
    const ZoomCue explicitPointer = zoomCueOf(2, 8);
    const ZoomTargetPlanner planner({explicitPointer, implicitPinned}, {}, RecordingClipTimeline::wholeSource(20));
    EXPECT_EQ(planner.cueInEffect(5)->id, explicitPointer.id);
}

TEST(ZoomTargets, CutCuesAreNotAnticipated) {
    for (const auto style : {ZoomStyle::cut, ZoomStyle::smooth}) {
        const auto clip = RecordingClipTimeline::wholeSource(20);
        ZoomTargetPlanner planner({zoomCueOf(5, 8, 2, style)}, stillPointer(20), clip);
        const auto frame = planner.next(4.8, Point{0.5, 0.5});
        EXPECT_EQ(frame.target != nullptr, style == ZoomStyle::smooth);
    }
}

TEST(ZoomTargets, DriftGrowsByTenPercent) {
    const ZoomCue drift = zoomCueOf(0, 10, 2, ZoomStyle::drift);
    EXPECT_DOUBLE_EQ(studio::zoom::magnification(drift, 0), 2);
    EXPECT_NEAR(studio::zoom::magnification(drift, 5), 2.098, 0.001);
    EXPECT_NEAR(studio::zoom::magnification(drift, 10), 2.2, 1e-12);
    EXPECT_EQ(studio::zoom::magnification(zoomCueOf(0, 10, 0.5), 5), 1);
}

TEST(ZoomTargets, BoundsBiasKeepsEdgesReachable) {
    using studio::zoom::biasedViewCenter;
    EXPECT_DOUBLE_EQ(biasedViewCenter({0.9, 0.5}, ZoomAnchorMode::pointerAnchor, 2, 0).x, 0.75);
    EXPECT_DOUBLE_EQ(biasedViewCenter({0.9, 0.5}, ZoomAnchorMode::pointerAnchor, 2, 1).x, 0.7);
    EXPECT_DOUBLE_EQ(biasedViewCenter({0.9, 0.5}, ZoomAnchorMode::pinnedAnchor, 2, 1).x, 0.75);  // no bias
}

TEST(ZoomTargets, TrackHoldsAcrossLongGaps) {
    PointerCaptureFile pointer;
    pointer.travel.push_back(PointerTravelSample{0, 0.2, 0.2});
    for (double t = 0.3; t < 2.0; t += 0.1) pointer.travel.push_back(PointerTravelSample{t, 0.8, 0.8});
    const ZoomTargetPlanner planner({}, pointer, RecordingClipTimeline::wholeSource(10));
    // Nine held points of 0.2 before the 0.3 s gap keep the median there; interpolating across
    // the gap would have given 0.68.
    EXPECT_EQ(planner.track(4.0 / 30)->x, 0.2);
    EXPECT_EQ(planner.track(100)->x, 0.8);
    EXPECT_EQ(planner.track(-5)->x, planner.track(0)->x);
}

TEST(ZoomTargets, QuickSecondClickFarFromAimCapsMagnification) {
    struct Case {
        const char* name;
        double secondX;
        double expected;
    };
    for (const Case c : {Case{"0.3 away → 0.9/(2·0.3)", 0.8, 1.5}, Case{"a cut under 12 % is ignored", 0.5 + 0.9 / 5.6, 3}}) {
        SCOPED_TRACE(c.name);
        auto pointer = stillPointer(20);
        addClick(pointer, 5.0, {0.5, 0.5});
        addClick(pointer, 5.4, {c.secondX, 0.5});
        ZoomCue cue = zoomCueOf(0, 20, 3);
        cue.boundsBias = 0;
        ZoomTargetPlanner planner({cue}, pointer, RecordingClipTimeline::wholeSource(30));
        const auto frame = planner.next(4.7, Point{0.5, 0.5});
        EXPECT_NEAR(frame.magnification, c.expected, 1e-9);
    }
}

TEST(ZoomTargets, SmallMovesStayInsideTheDeadZone) {
    PointerCaptureFile pointer;
    for (double t = 0; t <= 20; t += 0.05) {
        const double x = t < 6 ? 0.5 : 0.5 + 0.35 / (2 * 2) * 0.8;  // a move of 80 % of the dead zone
        pointer.travel.push_back(PointerTravelSample{t, x, 0.5});
    }
    ZoomCue cue = zoomCueOf(0, 20, 2);
    cue.boundsBias = 0;
    ZoomTargetPlanner planner({cue}, pointer, RecordingClipTimeline::wholeSource(30));
    Point anchor{0.5, 0.5};
    ZoomTargetPlanner::Frame frame;
    for (int i = 0; i <= 10 * 120; ++i) {
        frame = planner.next(i / 120.0, anchor);
        anchor = frame.center;
    }
    EXPECT_NEAR(frame.center.x, 0.5, 1e-9);
}

}  // namespace
