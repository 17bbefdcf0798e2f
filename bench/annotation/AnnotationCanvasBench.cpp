// The editor canvas: one repaint of a 1440 × 900 canvas showing a 3840 × 2160 screenshot with
// 100 marks, flat and tilted, and the settle render of the tilted scene with a bleeding blur.
// Run on one core: taskset -c 0 build/bench/kc_annotation_canvas_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "annotation/editor/look/AnnotationProgressiveBlurPreviewWorker.h"
#include "annotation/editor/look/MockupEffects.h"
#include "support/EditorCanvasScene.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

AnnotationBackgroundSettings look(bool tilted, bool bleed) {
    AnnotationBackgroundSettings settings = bench_support::editorBenchLook(tilted);
    if (bleed) {
        settings.progressiveBlur.isEnabled = true;
        settings.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::bleed;
    }
    return settings;
}

// A 3840 × 2160 screenshot with 100 marks under a canvas of 1440 × 900.
struct Scene : bench_support::EditorCanvasScene {
    explicit Scene(bool tilted, bool bleed = false)
        : EditorCanvasScene("kc_annotation_canvas_bench", 3840, 2160, bench_support::benchMarks(100, 3840, 2160),
                            look(tilted, bleed)) {
        canvas->refresh();
    }
};

void repaint(benchmark::State& state, bool tilted) {
    setEffectThreadCount(1);
    Scene scene(tilted);
    scene.paint();  // the card layer is made once per look and size
    for (auto _ : state) {
        scene.paint();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}

void BM_CanvasRepaintFlat(benchmark::State& state) { repaint(state, false); }
void BM_CanvasRepaintTilted(benchmark::State& state) { repaint(state, true); }

void BM_CanvasSettleTilted(benchmark::State& state) {
    setEffectThreadCount(1);
    Scene scene(true, true);
    const CanvasPass& pass = scene.canvas->pass();
    const QImage picture = scene.model->previewImage();
    const QSizeF markSpace = scene.model->imageSize();
    for (auto _ : state) {
        auto settled = AnnotationProgressiveBlurPreviewWorker::renderSettledScene(
            picture, markSpace, pass.settleKey.shapes, pass.settleKey.bindings, pass.settleKey.settings,
            pass.settleKey.contentPixelWidth, {});
        benchmark::DoNotOptimize(settled);
    }
    state.counters["contentPixelWidth"] = pass.settleKey.contentPixelWidth;
}

}  // namespace

BENCHMARK(BM_CanvasRepaintFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasRepaintTilted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasSettleTilted)->Unit(benchmark::kMillisecond);
