// One tick of the Motion preview while it plays: the session moves the playhead a display frame
// on (camera, overlay, music level), the canvas takes the new look and repaints at 1440 × 900
// over a 2880 × 1800 screenshot with a tilted look. A tick has one display frame, 16 ms.
// Run on one core: taskset -c 0 build/bench/kc_motion_preview_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "annotation/editor/look/MockupEffects.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "support/EditorCanvasScene.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

// The editor model, canvas and Motion session of one window, playing the standard plan.
struct Preview : bench_support::EditorCanvasScene {
    Preview() : EditorCanvasScene("kc_motion_preview_bench", 2880, 1800, {}, bench_support::editorBenchLook(true)) {
        session = std::make_unique<motion::ScreenshotMotionSession>(motion::ScreenshotMotionServices{
            .clock = clock, .scheduler = clock, .poster = poster,
            .storageRoot = [root = storage.path()] { return root; }});
        session->attach(*model);
        poster.drain();  // the planning run (no planner: the standard shots)
        session->play();
    }
    ~Preview() { session.reset(); }

    // One display frame later: the session's tick, then the canvas painted into the frame.
    void tick() {
        now += 1.0 / 60;
        session->advance(now);
        if (!session->isPlaying()) {  // the end: round again
            session->seek(0);
            session->play();
        }
        paint();
    }

    std::unique_ptr<motion::ScreenshotMotionSession> session;
    double now = 5000;
};

// CPU seconds of every thread of the process so far: the canvas hands some work to a pool.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_MotionPreviewTick(benchmark::State& state) {
    setEffectThreadCount(1);
    Preview preview;
    for (int i = 0; i < 60; ++i) preview.tick();  // the card layers of the first second
    const double before = processSeconds();
    for (auto _ : state) {
        preview.tick();
        benchmark::DoNotOptimize(preview.frame.constBits());
    }
    state.counters["processCpuMs"] =
        (processSeconds() - before) * 1000 / std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["filmSeconds"] = preview.session->plan().totalDuration();
}

}  // namespace

BENCHMARK(BM_MotionPreviewTick)->Unit(benchmark::kMillisecond);
