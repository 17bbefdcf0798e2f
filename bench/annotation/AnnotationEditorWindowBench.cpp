// From the opener's call to the first painted frame of the editor window, on a 3840 x 2160
// screenshot. Run on one core: taskset -c 0 build/bench/kc_annotation_editor_window_bench

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/editor/view/AnnotationEditorEnvironment.h"
#include "annotation/editor/view/AnnotationEditorWindow.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/QtImageCodec.h"
#include "preview/CloudUploadLink.h"
#include "support/TemporaryStorageRoot.h"
#include "support/OffscreenApplication.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

// Notes the first paint of the canvas after a picture is in the model.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void BM_OpenerToFirstPaint4K(benchmark::State& state) {
    bench_support::offscreenApplication("kc_annotation_editor_window_bench");
    bench_support::TemporaryStorageRoot storage;
    platform::Defaults defaults;
    platform::QtImageCodec codec;
    platform::FakeMainThreadPoster poster;
    platform::FakeMovieReader movies;
    platform::FakePasteboard pasteboard;
    platform::FakeWorkspace workspace(storage.path() / "trash");
    preview::NoCloudUpload uploader;
    library::ScreenshotHistoryStore history(movies);
    library::ScreenshotExport exporter(defaults, codec, pasteboard, &history);

    QImage picture(3840, 2160, QImage::Format_RGB32);
    picture.fill(QColor(245, 245, 247));
    {
        QPainter painter(&picture);
        for (int y = 0; y < 2160; y += 48) painter.fillRect(0, y, 3840, 20, QColor(200 + y % 40, 220, 240 - y % 30));
    }
    const fs::path source = storage.path() / "in" / "big.png";
    fs::create_directories(source.parent_path());
    picture.save(QString::fromStdString(source.string()), "PNG");
    const fs::path shot = history.addScreenshot(source).value();

    AnnotationEditorServices services{defaults, codec, poster};
    services.history = &history;
    AnnotationEditorEnvironment environment{
        .modelServices = services,
        .exporter = exporter,
        .uploader = uploader,
        .workspace = workspace,
        .pasteboard = pasteboard,
    };
    for (auto _ : state) {
        auto window = std::make_unique<AnnotationEditorWindow>(environment, shot);
        FirstPaint first;
        window->canvas().installEventFilter(&first);
        window->show();
        while (!first.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenerToFirstPaint4K)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
