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

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/AnnotationProgressiveBlurPreviewWorker.h"
#include "annotation/editor/look/MockupEffects.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/linux/QtImageCodec.h"
#include "support/AnnotationBenchScenes.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

void ensureApplication() {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kc_annotation_canvas_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

AnnotationBackgroundSettings look(bool tilted, bool bleed) {
    AnnotationBackgroundSettings settings;
    settings.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[12]);
    settings.windowFrame = AnnotationWindowFrame::window;
    if (tilted) {  // "Iso left"
        settings.camera.rotationXDegrees = 40;
        settings.camera.rotationYDegrees = 28;
        settings.camera.rollDegrees = -12;
        settings.camera.fieldOfViewDegrees = 22;
        settings.camera.zoom = 0.84;
    }
    if (bleed) {
        settings.progressiveBlur.isEnabled = true;
        settings.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::bleed;
    }
    return settings;
}

// A model with the picture and marks, and a canvas of 1440 × 900 over it.
struct Scene {
    explicit Scene(bool tilted, bool bleed = false) {
        ensureApplication();
        const fs::path file = storage.path() / "big.png";
        bench_support::screenPicture(3840, 2160).save(QString::fromStdString(file.string()));
        AnnotationEditorServices services{defaults, codec, poster};
        model = std::make_unique<AnnotationEditorModel>(std::move(services));
        model->load(file);
        for (AnnoShape& shape : bench_support::benchMarks(100, 3840, 2160)) model->engine().document().addShape(shape);
        model->setBackgroundSettings(look(tilted, bleed));
        canvas = std::make_unique<AnnotationCanvas>(
            *model, AnnotationCanvasServices{poster, &clock, nullptr});
        canvas->resize(1440, 900);
        canvas->refresh();
        frame = QImage(1440, 900, QImage::Format_ARGB32_Premultiplied);
    }
    ~Scene() {
        canvas.reset();
        poster.drain();
    }

    void paint() {
        QPainter painter(&frame);
        canvas->render(painter);
    }

    bench_support::TemporaryStorageRoot storage;
    platform::Defaults defaults;
    platform::QtImageCodec codec;
    platform::FakeMainThreadPoster poster;
    foundation::FakeClock clock;
    std::unique_ptr<AnnotationEditorModel> model;
    std::unique_ptr<AnnotationCanvas> canvas;
    QImage frame;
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
            picture, markSpace, pass.settleKey.shapes, pass.settleKey.settings,
            pass.settleKey.contentPixelWidth, {});
        benchmark::DoNotOptimize(settled);
    }
    state.counters["contentPixelWidth"] = pass.settleKey.contentPixelWidth;
}

}  // namespace

BENCHMARK(BM_CanvasRepaintFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasRepaintTilted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasSettleTilted)->Unit(benchmark::kMillisecond);
