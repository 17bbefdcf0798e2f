#include "recorder/PointerTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "studio/document/RecordingClipTimeline.h"

namespace recorder {
namespace {

using Kind = PointerTravelSample::PointerTravelKind;
using Phase = PointerPressEvent::PressPhase;
using studio::CursorSmoothing;
using EventKind = PointerStreamEvent::Kind;

const QSizeF kVideo(1920, 1080);

PointerTravelSample travelSample(double t, double x, double y, std::optional<std::string> art = {}) {
    return {t, x, y, Kind::move, std::move(art)};
}

PointerTimeline timeline(const PointerCaptureFile& capture, double duration,
                         CursorSmoothing smoothing = CursorSmoothing::smooth,
                         std::optional<double> idle = std::nullopt,
                         const studio::RecordingClipTimeline* clips = nullptr) {
    return PointerTimeline::make(capture, duration, kVideo, smoothing, std::nullopt, idle, clips);
}

PointerStreamEvent event(double t, EventKind kind, std::optional<std::int64_t> button = std::nullopt) {
    return {t, 0.5, 0.5, kind, button, std::nullopt};
}

TEST(PointerTimeline, FrameCountFollowsTheDuration) {
    PointerCaptureFile capture;
    capture.travel = {travelSample(0, 0.5, 0.5)};
    EXPECT_EQ(timeline(capture, 1.0).frameCount(), 121u);
    EXPECT_EQ(timeline(capture, 0.001).frameCount(), 2u);
    EXPECT_EQ(timeline(capture, 0).frameCount(), 0u);
    EXPECT_EQ(timeline(capture, std::numeric_limits<double>::quiet_NaN()).frameCount(), 0u);
    EXPECT_FALSE(timeline(capture, 0).frame(0).has_value());

    PointerArtwork arrow{"pointer-default", foundation::Data{"png"}, {1, 1}, {16, 16}};
    const auto empty = PointerTimeline::make(PointerCaptureFile{}, 5, kVideo, CursorSmoothing::smooth,
                                             arrow, std::nullopt, nullptr);
    EXPECT_EQ(empty.frameCount(), 0u);
    EXPECT_EQ(empty.artwork(std::nullopt), nullptr);  // not even the fallback
}

TEST(PointerTimeline, AStillCursorStaysPutWithoutSmoothing) {
    PointerCaptureFile capture;
    capture.travel = {travelSample(0, 0.3, 0.7, "a")};
    const auto still = timeline(capture, 1.0, CursorSmoothing::off);
    for (double t : {0.0, 0.5, 1.0}) {
        const auto frame = still.frame(t);
        ASSERT_TRUE(frame.has_value());
        EXPECT_NEAR(frame->location.x(), 0.3, 1e-6);
        EXPECT_NEAR(frame->location.y(), 0.7, 1e-6);
        EXPECT_EQ(frame->magnification, 1);
        EXPECT_EQ(frame->pressScale, 1);
        EXPECT_EQ(frame->opacity, 1);
        EXPECT_EQ(frame->tiltDegrees, 0);
        EXPECT_EQ(frame->blurRadius, 0);
    }
}

TEST(PointerTimeline, SmoothedCursorHeadsForAClickHalfASecondAhead) {
    // Resting at the left from the start; a click far to the right at 2.0 s.
    PointerCaptureFile capture;
    capture.travel = {travelSample(0, 0.1, 0.5), travelSample(1.0, 0.1, 0.5)};
    capture.presses = {{2.0, 0.9, 0.5, 0, Phase::down, std::nullopt},
                       {2.05, 0.9, 0.5, 0, Phase::up, std::nullopt}};
    const auto smooth = timeline(capture, 3.0);
    EXPECT_NEAR(smooth.frame(1.4)->location.x(), 0.1, 1e-4);  // still aiming at the last move
    EXPECT_NEAR(smooth.frame(1.49)->location.x(), 0.1, 1e-4);
    EXPECT_GT(smooth.frame(1.6)->location.x(), 0.11);          // on its way before the click
    EXPECT_GT(smooth.frame(2.0)->location.x(), 0.7);           // the imminent spring is quicker
    EXPECT_NEAR(smooth.frame(2.9)->location.x(), 0.9, 0.01);

    const auto off = timeline(capture, 3.0, CursorSmoothing::off);
    EXPECT_NEAR(off.frame(1.99)->location.x(), 0.1, 1e-4);     // never ahead of the click
    EXPECT_NEAR(off.frame(2.1)->location.x(), 0.9, 0.01);
}

TEST(PointerTimeline, PressIntervalsRunFromJustBeforeAPressToItsRelease) {
    const auto released = PointerTimeline::pressIntervals(
        {event(2.0, EventKind::press, 0), event(2.5, EventKind::release, 0)}, 10);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_NEAR(released[0].start, 1.87, 1e-9);
    EXPECT_NEAR(released[0].end, 2.5, 1e-9);

    const auto held = PointerTimeline::pressIntervals({event(2.0, EventKind::press, 0)}, 10);
    EXPECT_NEAR(held[0].end, 2.15, 1e-9);

    // Overlapping spans of two buttons merge; a release without a press is ignored.
    const auto merged = PointerTimeline::pressIntervals(
        {event(1.0, EventKind::release, 0), event(2.0, EventKind::press, 0),
         event(2.1, EventKind::press, 1), event(2.2, EventKind::release, 0),
         event(2.6, EventKind::release, 1)},
        2.4);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_NEAR(merged[0].start, 1.87, 1e-9);
    EXPECT_EQ(merged[0].end, 2.4);  // cut at the duration
}

TEST(PointerTimeline, PressSqueezesTheCursorAndLeavesARipple) {
    PointerCaptureFile capture;
    capture.travel = {travelSample(0, 0.5, 0.5)};
    capture.presses = {{2.0, 0.6, 0.4, 0, Phase::down, std::nullopt},
                       {2.5, 0.6, 0.4, 0, Phase::up, std::nullopt}};
    const auto line = timeline(capture, 4.0);
    EXPECT_NEAR(line.frame(1.8)->pressScale, 1, 1e-6);
    EXPECT_LT(line.frame(2.3)->pressScale, 0.9);
    EXPECT_NEAR(line.frame(3.5)->pressScale, 1, 1e-2);

    const auto ripple = line.frame(2.2)->press;
    ASSERT_TRUE(ripple.has_value());
    EXPECT_NEAR(ripple->progress, 0.5, 1e-6);
    EXPECT_NEAR(ripple->location.x(), 0.6, 1e-6);
    EXPECT_FALSE(line.frame(2.5)->press.has_value());
    EXPECT_FALSE(line.frame(1.9)->press.has_value());
}

TEST(PointerTimeline, IdleCursorFadesAfterTheDelayUntilItMoves) {
    PointerCaptureFile capture;
    capture.travel = {travelSample(0, 0.2, 0.2), travelSample(10.0, 0.3, 0.3), travelSample(14.0, 0.4, 0.4)};
    capture.presses = {{12.5, 0.3, 0.3, 0, Phase::down, std::nullopt},
                       {12.6, 0.3, 0.3, 0, Phase::up, std::nullopt}};
    const auto line = timeline(capture, 15.0, CursorSmoothing::smooth, 1.5);
    EXPECT_NEAR(line.frame(11.5)->opacity, 1, 1e-6);
    EXPECT_LT(line.frame(12.4)->opacity, 0.05);  // faded out
    EXPECT_GT(line.frame(12.4)->blurRadius, 4.5);
    EXPECT_LT(line.frame(12.4)->magnification, 0.82);
    EXPECT_LT(line.frame(13.0)->opacity, 0.05);  // a press does not wake it
    EXPECT_GT(line.frame(13.9)->opacity, 0.5);   // the coming move does, 0.25 s ahead
    EXPECT_NEAR(timeline(capture, 15.0).frame(13.0)->opacity, 1, 1e-6);  // no delay: never idle
}

TEST(PointerTimeline, SamplingBlendsNeighboursAndTakesArtworkWhole) {
    PointerCaptureFile capture;
    capture.artwork = {{"a", foundation::Data{"png-a"}, {4, 6}, {32, 48}},
                       {"b", foundation::Data{"png-b"}, {0.5, 0.5}, {1, 1}}};
    capture.travel = {travelSample(0, 0.0, 0.5, "a"), travelSample(1.0 / 120, 1.0, 0.5, "b")};
    const auto line = timeline(capture, 1.004, CursorSmoothing::off);
    ASSERT_EQ(line.frameCount(), 122u);
    EXPECT_EQ(line.frame(-1), line.frame(0));
    EXPECT_EQ(line.frame(0.25 / 120)->artworkID, "a");
    EXPECT_EQ(line.frame(0.75 / 120)->artworkID, "b");
    const auto f0 = *line.frame(0);
    const auto f1 = *line.frame(1.0 / 120);
    EXPECT_NEAR(line.frame(0.75 / 120)->location.x(),
                f0.location.x() + 0.75 * (f1.location.x() - f0.location.x()), 1e-6);
    EXPECT_EQ(line.frame(5), line.frame(1.004));

    EXPECT_EQ(line.artwork("b")->artworkID, "b");
    EXPECT_EQ(line.artwork("zzz"), nullptr);
    EXPECT_EQ(normalizedAnchor(*line.artwork("a")), QPointF(0.125, 0.125));
    EXPECT_EQ(normalizedAnchor(*line.artwork("b")), QPointF(0.5, 0.5));
}

TEST(PointerTimeline, CutAndSpedUpRecordingsReplayInEditedTime) {
    studio::RecordingClipTimeline clips;
    clips.segments = {studio::RecordingClipSegment::make(2, 6, 2)};
    const std::vector<PointerStreamEvent> events{
        {1.0, 0.1, 0.1, EventKind::travel, std::nullopt, "a"},
        {4.0, 0.4, 0.4, EventKind::travel, std::nullopt, std::nullopt},
        {7.0, 0.7, 0.7, EventKind::travel, std::nullopt, std::nullopt}};
    const auto edited = PointerTimeline::editedEvents(events, clips);
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[0], (PointerStreamEvent{0, 0.1, 0.1, EventKind::travel, std::nullopt, "a"}));
    EXPECT_EQ(edited[1].time, 1.0);
    EXPECT_EQ(edited[1].x, 0.4);

    PointerCaptureFile capture;
    capture.travel = {travelSample(1.0, 0.1, 0.1), travelSample(4.0, 0.4, 0.4), travelSample(7.0, 0.7, 0.7)};
    EXPECT_EQ(timeline(capture, 100, CursorSmoothing::smooth, std::nullopt, &clips).duration(), 2.0);

    clips.segments[0].speed = 0.1;  // slower than a quarter counts as a quarter
    EXPECT_EQ(PointerTimeline::editedEvents(events, clips)[1].time, 8.0);
    EXPECT_TRUE(PointerTimeline::editedEvents(events, studio::RecordingClipTimeline{}).empty());
}

TEST(PointerTimeline, FramesStayCompact) {
    // An hour at 120 frames a second is 432,001 frames.
    EXPECT_LE(PointerTimeline::bytesPerFrame(), 48u);
}

}  // namespace
}  // namespace recorder
