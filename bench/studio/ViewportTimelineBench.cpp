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

}  // namespace
