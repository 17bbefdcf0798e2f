// The camera path of a ten-minute recording: 72,001 frames at 120 Hz, 40 zooms, pointer data
// at 30 Hz with a click every 15 s and some typing. One core.
#include <benchmark/benchmark.h>

#include <cmath>

#include "studio/zoom/ViewportTimeline.h"

namespace {

using studio::zoom::ZoomAnchorMode;
using studio::zoom::ZoomCue;
using studio::zoom::ZoomStyle;

recorder::PointerCaptureFile tenMinutesOfPointer() {
    recorder::PointerCaptureFile pointer;
    for (int k = 0; k <= 600 * 30; ++k) {
        const double t = k / 30.0;
        pointer.travel.push_back(recorder::PointerTravelSample{t, 0.5 + 0.4 * std::sin(t * 0.7),
                                                               0.5 + 0.4 * std::cos(t * 0.43)});
    }
    for (double t = 3; t < 600; t += 15) {
        const double x = 0.5 + 0.4 * std::sin(t * 0.7);
        pointer.presses.push_back({t, x, 0.5, 0, recorder::PointerPressEvent::PressPhase::down});
        pointer.presses.push_back({t + 0.1, x, 0.5, 0, recorder::PointerPressEvent::PressPhase::up});
    }
    for (double t = 7; t < 600; t += 0.2) {
        if (std::fmod(t, 60) < 5) pointer.keystrokes.push_back({t, {}, "a"});
    }
    return pointer;
}

std::vector<ZoomCue> fortyCues() {
    std::vector<ZoomCue> cues;
    const ZoomStyle styles[] = {ZoomStyle::smooth, ZoomStyle::snappy, ZoomStyle::drift, ZoomStyle::cut};
    const ZoomAnchorMode modes[] = {ZoomAnchorMode::pointerAnchor, ZoomAnchorMode::smartAnchor,
                                    ZoomAnchorMode::pinnedAnchor};
    for (int i = 0; i < 40; ++i) {
        ZoomCue cue;
        cue.start = 2 + i * 15;
        cue.end = cue.start + 6;
        cue.zoom = 1.5 + (i % 3) * 0.5;
        cue.style = styles[i % 4];
        cue.anchorMode = modes[i % 3];
        cues.push_back(cue);
    }
    return cues;
}

void BM_ViewportTimelineTenMinutes(benchmark::State& state) {
    const auto pointer = tenMinutesOfPointer();
    const auto cues = fortyCues();
    const auto clip = studio::RecordingClipTimeline::wholeSource(600);
    for (auto _ : state) {
        studio::zoom::ViewportTimeline timeline(cues, pointer, clip);
        benchmark::DoNotOptimize(timeline.frames().data());
        state.counters["frames"] = double(timeline.frames().size());
    }
}
BENCHMARK(BM_ViewportTimelineTenMinutes)->Unit(benchmark::kMillisecond);

// A split of a ten-minute edit of 200 clips, the camera path rebuilt on the one before it and
// read, against the same path built from nothing.
void measureSplitPath(benchmark::State& state, bool fromPrevious) {
    const auto pointer = tenMinutesOfPointer();
    const auto cues = fortyCues();
    studio::RecordingClipTimeline clips;
    for (int i = 0; i < 200; ++i) clips.segments.push_back(studio::RecordingClipSegment::make(i * 3.0, i * 3.0 + 2.9));
    const studio::zoom::ViewportTimeline before(cues, pointer, clips);
    benchmark::DoNotOptimize(before.frames().data());
    double t = 0;
    std::size_t computed = 0;
    for (auto _ : state) {
        t = std::fmod(t + 13.7, clips.duration() - 1);
        state.PauseTiming();
        const auto split = clips.split(t + 0.7);
        const studio::RecordingClipTimeline edited{split ? split->segments : clips.segments};
        state.ResumeTiming();
        const auto after = fromPrevious ? studio::zoom::ViewportTimeline(cues, pointer, edited, before)
                                        : studio::zoom::ViewportTimeline(cues, pointer, edited);
        benchmark::DoNotOptimize(after.frame(t).magnification);
        computed += after.buildReport().computedFrames;
    }
    state.counters["computed frames"] = benchmark::Counter(double(computed), benchmark::Counter::kAvgIterations);
}

void BM_ViewportTimelineAfterSplitFromNothing(benchmark::State& state) { measureSplitPath(state, false); }
BENCHMARK(BM_ViewportTimelineAfterSplitFromNothing)->Unit(benchmark::kMillisecond);

void BM_ViewportTimelineAfterSplitOnThePathBefore(benchmark::State& state) { measureSplitPath(state, true); }
BENCHMARK(BM_ViewportTimelineAfterSplitOnThePathBefore)->Unit(benchmark::kMillisecond);

}  // namespace
