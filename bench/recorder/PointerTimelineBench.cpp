#include <benchmark/benchmark.h>

#include <cmath>

#include "recorder/PointerTimeline.h"

namespace {

using recorder::PointerCaptureFile;
using recorder::PointerTimeline;

constexpr double kHour = 3600;

// An hour of recording: the pointer circling at 60 samples a second and a click every 2 s.
// Marked clean, as a stored capture is, so the timeline's own work is what is measured.
PointerCaptureFile hourOfPointer() {
    PointerCaptureFile capture;
    capture.isSanitized = true;
    const int samples = static_cast<int>(kHour * 60);
    capture.travel.reserve(samples);
    for (int i = 0; i < samples; ++i) {
        const double t = i / 60.0;
        capture.travel.push_back({t, 0.5 + 0.3 * std::cos(t), 0.5 + 0.3 * std::sin(t * 0.7),
                                  recorder::PointerTravelSample::PointerTravelKind::move, "artwork-1"});
    }
    for (double t = 1; t < kHour; t += 2) {
        using Phase = recorder::PointerPressEvent::PressPhase;
        capture.presses.push_back({t, 0.5, 0.5, 0, Phase::down, "artwork-1"});
        capture.presses.push_back({t + 0.1, 0.5, 0.5, 0, Phase::up, "artwork-1"});
    }
    return capture;
}

void BM_PointerTimelineOfAnHour(benchmark::State& state) {
    const PointerCaptureFile capture = hourOfPointer();
    std::size_t frames = 0;
    for (auto _ : state) {
        const auto timeline = PointerTimeline::make(capture, kHour, QSizeF(1920, 1080),
                                                    studio::CursorSmoothing::smooth, std::nullopt, 1.5);
        frames = timeline.frameCount();
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["bytes_per_frame"] = static_cast<double>(PointerTimeline::bytesPerFrame());
}
BENCHMARK(BM_PointerTimelineOfAnHour)->Unit(benchmark::kMillisecond);

void BM_PointerTimelineFrameAt(benchmark::State& state) {
    const auto timeline = PointerTimeline::make(hourOfPointer(), kHour, QSizeF(1920, 1080),
                                                studio::CursorSmoothing::smooth, std::nullopt, 1.5);
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(timeline.frame(t));
        t += 1.0 / 59.94;
        if (t > kHour) t = 0;
    }
}
BENCHMARK(BM_PointerTimelineFrameAt);

}  // namespace

namespace {

void BM_PointerStreamReplayOfAnHour(benchmark::State& state) {
    const PointerCaptureFile capture = hourOfPointer();
    for (auto _ : state) {
        auto stream = recorder::PointerStream::forReplay(capture, 1920, 1080);
        benchmark::DoNotOptimize(stream.samples.data());
    }
}
BENCHMARK(BM_PointerStreamReplayOfAnHour)->Unit(benchmark::kMillisecond);

}  // namespace
