// Rendering a screenshot into its look: a cold 4K render with every layer the renderer has
// (blurred wallpaper, grain, window chrome, soft shadow, the "Iso left" tilt), and the frames of
// a Motion-style job sharing one layer cache. Effects run on one thread, as on one core.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/LayerCache.h"
#include "annotation/editor/look/MockupEffects.h"
#include "support/GradientPicture.h"

namespace {

using namespace annotation;

QGuiApplication& application() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kc_look_bench";
    static char* argv[] = {name, nullptr};
    return *new QGuiApplication(argc, argv);  // kept: Qt's caches outlive the benchmarks
}

QImage screenshot(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(244, 244, 246));
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 10, QColor(50, 80, 150));
    for (int i = 0; i < 12; ++i) {
        painter.fillRect(width / 14 * (i + 1), height / 4, width / 20, height / 2,
                         QColor::fromHsv(i * 30, 160, 220));
    }
    return image;
}

// A wallpaper the size of the built-in ones, written once as JPEG.
const std::string& wallpaperFile() {
    static QTemporaryDir folder;
    static const std::string path = [] {
        const std::string file = folder.filePath("wallpaper-bench.jpg").toStdString();
        bench_support::writeGradientPicture(file, 2560, 1600, QColor(20, 40, 120), QColor(240, 120, 60), 90);
        return file;
    }();
    return path;
}

AnnotationCameraSettings isoLeft() {
    AnnotationCameraSettings camera;
    camera.rotationXDegrees = 40;
    camera.rotationYDegrees = 28;
    camera.rollDegrees = -12;
    camera.fieldOfViewDegrees = 22;
    camera.zoom = 0.84;
    return camera;
}

AnnotationBackgroundSettings fullLook() {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::customWallpaper({wallpaperFile()});
    look.backdropBlur = 0.5;
    look.backdropGrain = 0.4;
    look.windowFrame = AnnotationWindowFrame::window;
    look.shadowStyle = AnnotationShadowStyle::soft;
    look.camera = isoLeft();
    return look;
}

void BM_Cold4kFullLook(benchmark::State& state) {
    application();
    setEffectThreadCount(1);
    const QImage picture = screenshot(3840, 2160);
    const AnnotationBackgroundSettings look = fullLook();
    for (auto _ : state) {
        auto result = AnnotationBackgroundRenderer::render(picture, look);
        benchmark::DoNotOptimize(result);
        if (!result) state.SkipWithError("render failed");
    }
}
BENCHMARK(BM_Cold4kFullLook)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MotionFramesSharingALayerCache(benchmark::State& state) {
    application();
    setEffectThreadCount(1);
    const QImage picture = screenshot(1920, 1080);
    AnnotationBackgroundSettings look = fullLook();
    std::size_t entries = 0;
    bool shape = true;
    for (auto _ : state) {
        AnnotationBackgroundRenderer::LayerCache cache;
        for (int frame = 0; frame < 60; ++frame) {
            look.camera.rotationYDegrees = 28 - frame * 0.5;
            auto result = AnnotationBackgroundRenderer::render(picture, look, {}, &cache);
            benchmark::DoNotOptimize(result);
        }
        const auto keys = cache.keys();
        entries = keys.size();
        shape = shape && keys.size() == 2 && keys[0].rfind("backdrop ", 0) == 0 &&
                keys[1].rfind("card ", 0) == 0;
    }
    state.counters["cacheEntries"] = double(entries);
    state.counters["oneBackdropOneCard"] = shape ? 1 : 0;
    // Seconds per frame: the iteration's time over its 60 frames.
    state.counters["secondsPerFrame"] =
        benchmark::Counter(60.0 * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MotionFramesSharingALayerCache)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
