#include "studio/zoom/ViewportTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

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

// Ten minutes of zooms that don't tilt keep no angle; a tilting zoom keeps them from where the
// card starts to turn (its springs never land exactly on flat again).
TEST(ViewportTimeline, KeepsAnglesOnlyWhereTheCardTilts) {
    const RecordingClipTimeline tenMinutes = RecordingClipTimeline::wholeSource(600);
    const ViewportTimeline flat({cueOf(2, 4), cueOf(300, 310, 3)}, {}, tenMinutes);
    ASSERT_EQ(flat.angles().size(), flat.frames().size());
    EXPECT_EQ(flat.angles().storedCount(), 0u);
    EXPECT_EQ(flat.angle(3), CardAngle::flat());

    ZoomCue tilted = cueOf(300, 304, 2);
    tilted.angle = TiltPreset::hero;
    const ViewportTimeline tilting({cueOf(2, 4), tilted}, {}, tenMinutes);
    const auto& angles = tilting.angles();
    ASSERT_EQ(angles.size(), tilting.frames().size());
    EXPECT_GT(angles.storedCount(), 0u);
    EXPECT_LE(angles.storedCount(), angles.size() - frameAt(299));
    EXPECT_EQ(angles[frameAt(299)], CardAngle::flat());
    EXPECT_NE(angles[frameAt(302)], CardAngle::flat());
    EXPECT_EQ(tilting.angle(302), angles[frameAt(302)]);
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

// A cue covers seconds of the recording, so at 4x it passes in a quarter of the time; the camera
// still moves on the film's clock: it eases in exactly as at normal speed, and once, not in and
// out for every stretch of the recording.
TEST(ViewportTimeline, AZoomInASpedUpClipEasesAsAtNormalSpeed) {
    const ZoomCue cue = cueOf(8.01, 11.01, 2);
    const auto firstZoomed = [](const ViewportTimeline& timeline) {
        const auto& frames = timeline.frames();
        return static_cast<std::size_t>(std::find_if(frames.begin(), frames.end(), [](const ViewportFrame& f) {
                                            return f.magnification > 1;
                                        }) - frames.begin());
    };
    const ViewportTimeline normal({cue}, {}, RecordingClipTimeline::wholeSource(20));
    RecordingClipTimeline fast = RecordingClipTimeline::wholeSource(20);
    fast.segments[0].speed = 4;
    const ViewportTimeline sped({cue}, {}, fast);

    const std::size_t a = firstZoomed(normal);
    const std::size_t b = firstZoomed(sped);
    EXPECT_EQ(a, frameAt(7.71) + 1);  // 0.3 s of film ahead of the cue's start
    EXPECT_EQ(b, frameAt(8.01 / 4 - 0.3) + 1);
    // Until the cue's end comes within the look-ahead (0.75 s of film later at 4x).
    for (std::size_t k = 0; k < 85; ++k) {
        ASSERT_DOUBLE_EQ(sped.frames()[b + k].magnification, normal.frames()[a + k].magnification) << k;
    }

    std::size_t runs = 0;
    bool zoomed = false;
    for (const ViewportFrame& f : sped.frames()) {
        if (f.magnification > 1.002 && !zoomed) ++runs;
        zoomed = f.magnification > 1.002;
    }
    EXPECT_EQ(runs, 1u);
    EXPECT_GT(peakBetween(sped, 2.0, 3.0), 1.5);
}

// The pointer rests on the left, then goes right for a double click at 12 s. Sped up, the two
// clicks are ahead of the camera together for a while; the zoom stays in all the same.
TEST(ViewportTimeline, ADoubleClickAheadInASpedUpClipLeavesTheZoomIn) {
    PointerCaptureFile pointer;
    for (int k = 0; k <= 24 * 30; ++k) {
        const double t = k / 30.0;
        pointer.travel.push_back(PointerTravelSample{t, t < 11.5 ? 0.25 : t < 11.9 ? 0.25 + (t - 11.5) * 1.25 : 0.75, 0.5});
    }
    for (const double time : {12.0, 12.25}) {
        using recorder::PointerPressEvent;
        pointer.presses.push_back(PointerPressEvent{time, 0.75, 0.5, 0, PointerPressEvent::PressPhase::down});
        pointer.presses.push_back(PointerPressEvent{time + 0.08, 0.75, 0.5, 0, PointerPressEvent::PressPhase::up});
    }
    ZoomCue cue = cueOf(2, 20, 2);
    cue.anchorMode = ZoomAnchorMode::pointerAnchor;
    cue.boundsBias = 0;
    for (const double speed : {1.0, 4.0}) {
        SCOPED_TRACE(speed);
        RecordingClipTimeline clips = RecordingClipTimeline::wholeSource(24);
        clips.segments[0].speed = speed;
        const ViewportTimeline timeline({cue}, pointer, clips);
        double lowest = 2;
        for (std::size_t i = frameAt(6 / speed); i <= frameAt(16 / speed); ++i) {
            lowest = std::min(lowest, timeline.frames()[i].magnification);
        }
        EXPECT_GT(lowest, 1.9);
        EXPECT_NEAR(timeline.frame(14 / speed).anchor.x, 0.75, 0.01);
    }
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

// --- The same samples, read when they are read

// Sixty seconds with a pointer sweeping the picture, a click every 3.1 s, typing in two
// bursts, and zooms of every style, anchor and tilt.
PointerCaptureFile sweepingPointer() {
    PointerCaptureFile pointer;
    for (int k = 0; k <= 60 * 30; ++k) {
        const double t = k / 30.0;
        pointer.travel.push_back(PointerTravelSample{t, 0.5 + 0.4 * std::sin(t * 0.9), 0.5 + 0.35 * std::cos(t * 0.53)});
    }
    for (int i = 0; i < 19; ++i) {
        const double t = 0.7 + i * 3.1;
        pointer.presses.push_back({t, 0.2 + 0.03 * i, 0.7 - 0.02 * i, 0, recorder::PointerPressEvent::PressPhase::down});
        pointer.presses.push_back({t + 0.09, 0.2 + 0.03 * i, 0.7 - 0.02 * i, 0, recorder::PointerPressEvent::PressPhase::up});
    }
    for (int i = 0; i < 12; ++i) {
        pointer.keystrokes.push_back({.time = 14 + 0.2 * i, .modifiers = {}, .key = "a"});
        pointer.keystrokes.push_back({.time = 44 + 0.15 * i, .modifiers = {}, .key = "b"});
    }
    return pointer;
}

std::vector<ZoomCue> zoomsOfEveryKind() {
    const ZoomStyle styles[] = {ZoomStyle::smooth, ZoomStyle::snappy, ZoomStyle::drift, ZoomStyle::cut};
    const ZoomAnchorMode modes[] = {ZoomAnchorMode::pointerAnchor, ZoomAnchorMode::smartAnchor,
                                    ZoomAnchorMode::pinnedAnchor};
    const TiltPreset tilts[] = {TiltPreset::flat, TiltPreset::hero, TiltPreset::isoLeft};
    std::vector<ZoomCue> cues;
    for (int i = 0; i < 8; ++i) {
        ZoomCue cue = cueOf(3 + i * 7, 3 + i * 7 + 2.5 + 0.5 * (i % 3), 1.5 + 0.4 * (i % 4), styles[i % 4]);
        cue.anchorMode = modes[i % 3];
        cue.angle = tilts[i % 3];
        cue.pinnedPoint = Point{0.3 + 0.05 * i, 0.6 - 0.04 * i};
        cues.push_back(cue);
    }
    return cues;
}

// Every sample, each number rounded to 1e-9 so a last-digit difference of the maths library
// does not count, folded into one FNV-1a value.
std::uint64_t fingerprint(const ViewportTimeline& timeline) {
    std::uint64_t hash = 1469598103934665603ull;
    const auto fold = [&hash](double value) {
        const auto rounded = static_cast<std::int64_t>(std::llround(value * 1e9));
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= static_cast<std::uint64_t>(rounded >> (8 * byte)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    for (const ViewportFrame& f : timeline.frames()) {
        fold(f.magnification);
        fold(f.anchor.x);
        fold(f.anchor.y);
    }
    for (std::size_t i = 0; i < timeline.angles().size(); ++i) {
        const CardAngle a = timeline.angles()[i];
        fold(a.rotationX);
        fold(a.rotationY);
        fold(a.roll);
        fold(a.fieldOfView);
    }
    for (const double amount : timeline.zoomAmounts()) fold(amount);
    fold(timeline.duration());
    return hash;
}

TEST(ViewportTimeline, ATableOfEditsGivesTheSamplesItAlwaysGave) {
    using studio::RecordingClipSegment;
    const PointerCaptureFile pointer = sweepingPointer();
    const std::vector<ZoomCue> cues = zoomsOfEveryKind();
    std::vector<ZoomCue> moved = cues;
    moved[3].start += 1.2;
    moved[3].end += 1.2;
    std::vector<ZoomCue> removed = cues;
    removed.erase(removed.begin() + 5);
    struct Case {
        const char* name;
        std::vector<ZoomCue> cues;
        std::vector<RecordingClipSegment> clips;
        std::uint64_t expected;
    };
    // The fingerprints of the samples as they were built when the timeline was made.
    const Case cases[] = {
        {"whole", cues, {RecordingClipSegment::make(0, 60)}, 0xc88501496252dc4eull},
        {"split at 20 s", cues, {RecordingClipSegment::make(0, 20), RecordingClipSegment::make(20, 60)},
         0x9bbb9fb2f56ea005ull},
        {"middle deleted", cues, {RecordingClipSegment::make(0, 18), RecordingClipSegment::make(24, 60)},
         0x2f72e6d69d97c778ull},
        {"sped up twice", cues,
         {RecordingClipSegment::make(0, 30), RecordingClipSegment::make(30, 40, 2), RecordingClipSegment::make(40, 60)},
         0xb8ea51e57047325aull},
        {"a zoom moved", moved, {RecordingClipSegment::make(0, 60)}, 0x523e211352c2f604ull},
        {"a zoom removed", removed, {RecordingClipSegment::make(0, 20), RecordingClipSegment::make(20, 60)},
         0xed962253a5f5656bull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewportTimeline timeline(c.cues, pointer, RecordingClipTimeline{c.clips});
        EXPECT_FALSE(timeline.isBuilt());
        EXPECT_DOUBLE_EQ(timeline.duration(), RecordingClipTimeline{c.clips}.duration());
        const std::uint64_t found = fingerprint(timeline);
        EXPECT_TRUE(timeline.isBuilt());
        EXPECT_EQ(found, c.expected) << std::hex << "0x" << found;
    }
}

TEST(ViewportTimeline, ThreadsReadingAFreshTimelineAllSeeOneBuild) {
    const PointerCaptureFile pointer = sweepingPointer();
    const RecordingClipTimeline clips = RecordingClipTimeline::wholeSource(60);
    const ViewportTimeline reference(zoomsOfEveryKind(), pointer, clips);
    const std::uint64_t expected = fingerprint(reference);
    std::vector<ZoomCue> cues = zoomsOfEveryKind();
    const ViewportTimeline shared(cues, pointer, clips);
    cues.clear();  // the timeline keeps what it was made from
    const ViewportTimeline copy = shared;
    std::vector<std::uint64_t> seen(4);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        readers.emplace_back([&, i] { seen[i] = fingerprint(i % 2 ? copy : shared); });
    }
    for (auto& reader : readers) reader.join();
    for (const std::uint64_t value : seen) EXPECT_EQ(value, expected);
    EXPECT_TRUE(shared == reference);
}

void expectSameSamples(const ViewportTimeline& made, const ViewportTimeline& fresh) {
    ASSERT_EQ(made.frames().size(), fresh.frames().size());
    EXPECT_EQ(made.duration(), fresh.duration());
    for (std::size_t i = 0; i < fresh.frames().size(); ++i) {
        ASSERT_EQ(made.frames()[i], fresh.frames()[i]) << "frame " << i;
        ASSERT_EQ(made.angles()[i], fresh.angles()[i]) << "frame " << i;
        ASSERT_EQ(made.zoomAmounts()[i], fresh.zoomAmounts()[i]) << "frame " << i;
    }
}

// A timeline made from the one an edit replaces is the timeline a build from nothing gives,
// sample for sample, whatever the edit; edits of the cut list or of the zooms alone reuse the
// frames before them and, where the rest lines up, after them.
TEST(ViewportTimeline, AnEditedTimelineEqualsOneBuiltFromNothing) {
    using studio::RecordingClipSegment;
    const PointerCaptureFile pointer = sweepingPointer();
    const std::vector<ZoomCue> cues = zoomsOfEveryKind();
    const RecordingClipTimeline clips{{RecordingClipSegment::make(0, 12), RecordingClipSegment::make(12.5, 26),
                                       RecordingClipSegment::make(27, 40), RecordingClipSegment::make(40.2, 60)}};
    const auto split = [&](double editorTime) { return RecordingClipTimeline{clips.split(editorTime)->segments}; };
    const auto withSegment = [&](std::size_t index, auto change) {
        RecordingClipTimeline edited = clips;
        change(edited.segments[index]);
        return edited;
    };
    const std::vector<studio::TimeRange> cutRange{{33, 35}};
    ZoomCue added = cueOf(30.5, 33, 2.2, ZoomStyle::snappy);
    added.anchorMode = ZoomAnchorMode::pointerAnchor;
    std::vector<ZoomCue> withAdded = cues;
    withAdded.push_back(added);
    std::vector<ZoomCue> moved = cues;
    moved[4].start += 0.8;
    moved[4].end += 0.8;
    std::vector<ZoomCue> removed = cues;
    removed.erase(removed.begin() + 6);
    std::vector<ZoomCue> disabled = cues;
    disabled[2].isEnabled = false;
    const std::vector<ZoomCue> reordered(cues.rbegin(), cues.rend());

    enum class Reuse { unchecked, some };
    struct Case {
        const char* name;
        std::vector<ZoomCue> cues;
        RecordingClipTimeline clips;
        Reuse reuse;
    };
    const Case cases[] = {
        {"split where nothing zooms", cues, split(8.5), Reuse::some},
        {"split inside a pointer-following zoom", cues, split(23.3), Reuse::some},  // source 24.8
        {"split inside a drift zoom", cues, split(43.6), Reuse::some},              // source 46.3
        {"split in the last clip", cues, split(50), Reuse::some},
        {"split in the first second", cues, split(0.5), Reuse::unchecked},
        {"clip deleted", cues, RecordingClipTimeline{*clips.deleting(clips.segments[2].id)}, Reuse::unchecked},
        {"source cut", cues, RecordingClipTimeline{*clips.cutting(cutRange)}, Reuse::unchecked},
        {"clip trimmed", cues, withSegment(1, [](RecordingClipSegment& s) { s.sourceEnd = 25; }), Reuse::unchecked},
        {"clip sped up", cues, withSegment(2, [](RecordingClipSegment& s) { s.speed = 2; }), Reuse::some},
        {"last clip shortened", cues, withSegment(3, [](RecordingClipSegment& s) { s.sourceEnd = 58; }), Reuse::unchecked},
        {"zoom added", withAdded, clips, Reuse::some},
        {"zoom moved", moved, clips, Reuse::some},
        {"zoom removed", removed, clips, Reuse::some},
        {"zoom switched off", disabled, clips, Reuse::some},
        {"zooms listed in another order", reordered, clips, Reuse::unchecked},
        {"nothing changed", cues, clips, Reuse::some},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewportTimeline before(cues, pointer, clips);
        ASSERT_GT(before.frames().size(), 1u);
        const ViewportTimeline after(c.cues, pointer, c.clips, before);
        const ViewportTimeline fresh(c.cues, pointer, c.clips);
        expectSameSamples(after, fresh);
        const auto report = after.buildReport();
        if (c.reuse == Reuse::some) {
            EXPECT_LT(report.computedFrames, after.frames().size());
        }

        // Undo: back to the first timeline, from the edited one.
        const ViewportTimeline undone(cues, pointer, clips, after);
        expectSameSamples(undone, before);
        // Redo from the undone one, built or not.
        const ViewportTimeline redone(c.cues, pointer, c.clips, undone);
        expectSameSamples(redone, fresh);
    }
}

// A cut list out of source order (as no stored one is) still gives the path a build from
// nothing gives.
TEST(ViewportTimeline, AZoomEditOverClipsOutOfSourceOrderEqualsABuildFromNothing) {
    using studio::RecordingClipSegment;
    const PointerCaptureFile pointer = sweepingPointer();
    const std::vector<ZoomCue> cues = zoomsOfEveryKind();
    std::vector<ZoomCue> moved = cues;
    moved[1].start -= 0.6;
    const RecordingClipTimeline clips{{RecordingClipSegment::make(30, 60), RecordingClipSegment::make(0, 30)}};
    const ViewportTimeline before(cues, pointer, clips);
    ASSERT_GT(before.frames().size(), 1u);
    expectSameSamples(ViewportTimeline(moved, pointer, clips, before), ViewportTimeline(moved, pointer, clips));
}

// Undo before anyone looked at the edited path: the restored timeline is the one before the
// edit, and nothing is computed again.
TEST(ViewportTimeline, UndoingAnUnreadEditTakesTheEarlierPathWhole) {
    using studio::RecordingClipSegment;
    const PointerCaptureFile pointer = sweepingPointer();
    const std::vector<ZoomCue> cues = zoomsOfEveryKind();
    const RecordingClipTimeline clips = RecordingClipTimeline::wholeSource(60);
    const ViewportTimeline before(cues, pointer, clips);
    ASSERT_GT(before.frames().size(), 1u);
    const ViewportTimeline split(cues, pointer, RecordingClipTimeline{clips.split(30)->segments}, before);
    const ViewportTimeline undone(cues, pointer, clips, split);
    EXPECT_FALSE(split.isBuilt());
    EXPECT_EQ(undone.buildReport().computedFrames, 0u);
    expectSameSamples(undone, before);
    // The split, read after all, still builds on the path before it.
    expectSameSamples(split, ViewportTimeline(cues, pointer, RecordingClipTimeline{clips.split(30)->segments}));
    EXPECT_TRUE(split.buildReport().reusedPreparation);
}

}  // namespace
