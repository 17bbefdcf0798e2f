// The editor model's load and save on full-size screenshots with 200 marks, over a history of
// 1,000 rows. Run on one core: taskset -c 0 build/bench/kc_annotation_editor_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "annotation/editor/AnnotationDocument.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/StoredLookConversion.h"
#include "foundation/Uuid.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/QtImageCodec.h"
#include "support/AnnotationBenchScenes.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

void ensureApplication() {
    if (QGuiApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kc_annotation_editor_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// A history of 1,000 rows with its files, and one screenshot of the given size among them.
struct History {
    explicit History(int width, int height) {
        const fs::path folder = library::historyFolderURL();
        fs::create_directories(folder);
        std::string index = "[";
        for (int i = 0; i < 999; ++i) {
            const std::string name = "old-" + std::to_string(i) + ".png";
            std::ofstream(folder / name) << "x";
            index += R"({"id":")" + foundation::Uuid::make().toString() + R"(","createdAt":)" +
                     std::to_string(1000 + i) + R"(,"updatedAt":1,"fileName":")" + name +
                     R"(","pixelWidth":10,"pixelHeight":10},)";
        }
        index.back() = ']';
        std::ofstream(library::ScreenshotHistoryStore::indexURL()) << index;
        store = std::make_unique<library::ScreenshotHistoryStore>(movies);
        const fs::path source = fs::path(library::historyFolderURL()).parent_path() / "source.png";
        bench_support::screenPicture(width, height).save(QString::fromStdString(source.string()), "PNG");
        shot = store->addScreenshot(source).value();
    }
    platform::FakeMovieReader movies;
    std::unique_ptr<library::ScreenshotHistoryStore> store;
    fs::path shot;
};

void BM_LoadEditedScreenshot(benchmark::State& state) {
    ensureApplication();
    bench_support::TemporaryStorageRoot root;
    History history(5120, 2880);
    // An edited screenshot: base file and a document of 200 marks beside it.
    fs::copy_file(history.shot, library::baseImageURL(history.shot));
    AnnotationDocument document;
    document.shapes = bench_support::benchMarks(200, 5120, 2880);
    std::ofstream(annotationDocumentURL(history.shot)) << *encodeAnnotationDocument(document);

    platform::Defaults defaults;
    platform::QtImageCodec codec;
    platform::FakeMainThreadPoster poster;
    AnnotationEditorModel model(AnnotationEditorServices{defaults, codec, poster, history.store.get()});
    for (auto _ : state) {
        model.load(history.shot);
        benchmark::DoNotOptimize(model.previewImage().constBits());
    }
    if (model.engine().document().shapes().size() != 200) state.SkipWithError("marks missing");
}
BENCHMARK(BM_LoadEditedScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_SaveScreenshot(benchmark::State& state) {
    ensureApplication();
    bench_support::TemporaryStorageRoot root;
    History history(3840, 2160);
    platform::Defaults defaults;
    platform::QtImageCodec codec;
    platform::FakeMainThreadPoster poster;
    AnnotationEditorModel model(AnnotationEditorServices{defaults, codec, poster, history.store.get()});
    model.load(history.shot);
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().front());
    look.camera.tiltXDegrees = 12;
    model.setBackgroundSettings(look);
    const std::vector<AnnoShape> shapes = bench_support::benchMarks(200, 3840, 2160);

    double mainSeconds = 0;
    for (auto _ : state) {
        std::vector<AnnoShape> moved = shapes;
        moved[0].x += 1;  // every save has something new
        model.engine().replaceDocument(std::move(moved), {});
        bool done = false;
        const auto start = std::chrono::steady_clock::now();
        model.save([&](AnnotationEditorModel::SaveResult result) {
            done = true;
            if (!result) state.SkipWithError(result.error().description.c_str());
        });
        const auto handedOff = std::chrono::steady_clock::now();
        if (!poster.waitForPending(1, std::chrono::seconds(60))) state.SkipWithError("no answer");
        const auto answered = std::chrono::steady_clock::now();
        poster.drain();
        const auto finished = std::chrono::steady_clock::now();
        mainSeconds += std::chrono::duration<double>(handedOff - start + finished - answered).count();
        if (!done) state.SkipWithError("save did not finish");
    }
    state.counters["main_thread_ms"] =
        benchmark::Counter(mainSeconds * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SaveScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
