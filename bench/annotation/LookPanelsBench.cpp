// A change of the look seen by the inspector panels: the nine tilt tiles and eight saved-look
// tiles drawn again, each a small rendering of its look around the screenshot copy. Run on one
// core:  taskset -c 0 build/bench/kc_look_panels_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/TiltPreset.h"
#include "annotation/editor/view/SavedLookTiles.h"
#include "annotation/editor/view/ScreenshotLookPanel.h"
#include "annotation/editor/view/ScreenshotTiltPanel.h"
#include "annotation/editor/view/TiltPresetTile.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/linux/QtImageCodec.h"
#include "support/OffscreenApplication.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

// A screenshot-like page and a photo-like wallpaper file.
fs::path writePicture(const fs::path& file, QSize size, bool photo) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    if (photo) {
        QLinearGradient sky(0, 0, size.width(), size.height());
        sky.setColorAt(0, QColor(40, 90, 160));
        sky.setColorAt(1, QColor(240, 170, 90));
        p.fillRect(image.rect(), sky);
    } else {
        image.fill(QColor(246, 246, 248));
        p.fillRect(QRect(0, 0, size.width(), size.height() / 10), QColor(60, 90, 160));
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRect(100 + 420 * i, 200, 360, 260), QColor(200, 80 + 50 * i, 70));
    }
    p.end();
    image.save(QString::fromStdString(file.string()));
    return file;
}

void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Scene {
    QTemporaryDir folder;
    fs::path root = folder.path().toStdString();
    platform::Defaults defaults{root / "defaults.json"};
    platform::QtImageCodec codec;
    platform::QtMainThreadPoster poster;
    AnnotationEditorModel model{AnnotationEditorServices{defaults, codec, poster}};
    AnnotationBackgroundPresetStore presets{defaults};
    std::unique_ptr<ScreenshotTiltPanel> tilt;
    std::unique_ptr<ScreenshotLookPanel> look;
    std::vector<QWidget*> tiles;

    Scene() {
        model.load(writePicture(root / "shot.png", {1440, 900}, false));
        const auto wallpaper = writePicture(root / "photo.jpg", {1600, 1000}, true);
        const auto& gradients = AnnotationBackgroundGradient::presets();
        for (int i = 0; i < 8; ++i) {
            AnnotationBackgroundSettings saved;
            saved.style = i % 3 == 0
                              ? AnnotationBackgroundStyle::customWallpaper({wallpaper})
                              : AnnotationBackgroundStyle::gradient(gradients[std::size_t(i)]);
            saved.camera = camera(allTiltPresets()[std::size_t(i)]);
            presets.savePreset("Look " + std::to_string(i), saved);
        }
        tilt = std::make_unique<ScreenshotTiltPanel>(model);
        tilt->resize(300, 900);
        tilt->show();
        look = std::make_unique<ScreenshotLookPanel>(
            model, LookPanelHost{.defaults = defaults, .presets = presets});
        look->resize(300, 1400);
        look->show();
        settle(800);  // wallpaper thumbnails decoded once
        for (TiltPresetTile* tile : tilt->tiles()) tiles.push_back(tile);
        for (SavedLookTile* tile : look->savedLookTiles()) tiles.push_back(tile);
    }
};

// Both panels follow the change, then every tile paints again.
void BM_LookChangeRedrawsTiles(benchmark::State& state) {
    bench_support::offscreenApplication("kc_look_panels_bench");
    Scene scene;
    const auto& gradients = AnnotationBackgroundGradient::presets();
    int step = 0;
    for (auto _ : state) {
        AnnotationBackgroundSettings next = scene.model.backgroundSettings();
        next.style = AnnotationBackgroundStyle::gradient(gradients[std::size_t(step++ % 6)]);
        next.padding = 0.05 + 0.01 * (step % 5);
        scene.model.setBackgroundSettings(next);
        for (QWidget* tile : scene.tiles) tile->repaint();
    }
    state.counters["tiles"] = double(scene.tiles.size());
}
BENCHMARK(BM_LookChangeRedrawsTiles)->Unit(benchmark::kMillisecond);

// The tiles' paint alone.
void BM_TilesPaint(benchmark::State& state) {
    bench_support::offscreenApplication("kc_look_panels_bench");
    Scene scene;
    for (auto _ : state) {
        for (QWidget* tile : scene.tiles) tile->repaint();
    }
    state.counters["tiles"] = double(scene.tiles.size());
}
BENCHMARK(BM_TilesPaint)->Unit(benchmark::kMillisecond);

}  // namespace
