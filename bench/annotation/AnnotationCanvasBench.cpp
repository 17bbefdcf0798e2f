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

QImage screenPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 247));
    QPainter painter(&image);
    for (int y = 0; y < height; y += 48) {
        painter.fillRect(0, y, width, 20, QColor(200 + y % 40, 220, 240 - y % 30));
        painter.drawText(20, y + 40, QStringLiteral("Kestrel canvas benchmark line %1").arg(y));
    }
    return image;
}

std::vector<AnnoShape> marks(int count, double width, double height) {
    std::vector<AnnoShape> shapes;
    for (int i = 0; i < count; ++i) {
        AnnoShape shape;
        shape.id = {"m" + std::to_string(i)};
        shape.opacity = 1;
        shape.x = std::fmod(i * 97.0, width - 400);
        shape.y = std::fmod(i * 61.0, height - 300);
        switch (i % 4) {
        case 0: shape.kind = GeoProps{.w = 180, .h = 90, .strokeWidth = 6}; break;
        case 1: shape.kind = ArrowProps{.start = {0, 0, 1}, .end = {150, 80, 1}, .strokeWidth = 6}; break;
        case 2: shape.kind = TextProps{.text = "Note " + std::to_string(i), .fontSize = 32, .w = 200}; break;
        default: shape.kind = NumberedProps{.value = i, .diameter = 40}; break;
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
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
        screenPicture(3840, 2160).save(QString::fromStdString(file.string()));
        AnnotationEditorServices services{defaults, codec, poster};
        model = std::make_unique<AnnotationEditorModel>(std::move(services));
        model->load(file);
        for (AnnoShape& shape : marks(100, 3840, 2160)) model->engine().document().addShape(shape);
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
