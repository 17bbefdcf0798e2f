// The Library view over 5,000 captures, offscreen: from the model's new items to the first
// painted frame (the grid lays out and makes cards for the rows in view only), and one frame
// scrolled by a row. Thumbnails are small plain pictures, made at once on the service's threads.
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "foundation/Clock.h"
#include "library/CaptureLibraryActions.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "library/CaptureLibraryHost.h"
#include "library/CaptureLibraryModel.h"
#include "library/CaptureLibraryThumbnails.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "library/view/CaptureLibraryGrid.h"
#include "library/view/CaptureLibraryView.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "ui/widgets/MoviePicturePlayer.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace library;

QApplication& application() {
    static int argc = 1;
    static char name[] = "kc_library_view_bench";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class NoHost final : public CaptureLibraryHost {
public:
    void flushPendingDrafts() override {}
    void reloadRecordingProjects() override {}
    void exportableMovieURL(const fs::path& movie, std::function<void(std::expected<fs::path, std::string>)> done) override {
        done(movie);
    }
    void openImageEditor(const fs::path&) override {}
    void openRecordingEditor(const fs::path&) override {}
    void collapseNotch(std::function<void()> then) override { then(); }
    void runWithNotchRestored(std::function<void()> then) override { then(); }
    void showQuickLook(const fs::path&, std::function<void()>) override {}
    void closeQuickLook() override {}
    void revealInFiles(const std::vector<fs::path>&) override {}
    std::optional<fs::path> chooseExportFolder(const std::string&) override { return std::nullopt; }
    void dismissPreviewCards(const fs::path&) override {}
};

class NoUploader final : public CaptureLibraryUploader {
public:
    bool isConfigured() const override { return false; }
    bool defaultSocialEnabled() const override { return true; }
    void upload(const foundation::Uuid&, const fs::path&, const std::optional<std::string>&, bool,
                std::function<void(std::expected<std::string, std::string>)>) override {}
    void cancelUpload(const foundation::Uuid&) override {}
};

std::vector<CaptureLibraryItem> manyItems(int count) {
    std::vector<CaptureLibraryItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        CaptureLibraryItem item;
        item.id = "item-" + std::to_string(100000 + i);
        item.name = "Capture " + std::to_string(i);
        item.fileURL = "/bench/History/capture-" + std::to_string(i) + (i % 7 == 0 ? ".gif" : ".png");
        item.createdAt = foundation::Date::fromSecondsSinceReferenceDate(700'000'000 - i * 60);
        item.pixelWidth = 1920;
        item.pixelHeight = 1080;
        item.thumbnailKey = item.fileURL.string() + ":1.0";
        items.push_back(std::move(item));
    }
    return items;
}

struct Library {
    bench_support::TemporaryStorageRoot root;
    foundation::FakeClock clock;
    platform::FakeMovieReader movies;
    platform::FakeImageCodec codec;
    platform::FakePasteboard pasteboard;
    platform::FakeWorkspace workspace{root.path() / "Trash"};
    platform::Defaults defaults{root.path() / "defaults.json"};
    ScreenshotHistoryStore history{movies};
    ScreenshotExport exporter{defaults, codec, pasteboard, &history};
    std::vector<CaptureLibraryItem> scanned = manyItems(5'000);
    CaptureLibraryModel model{history, clock, {},
                              [this](const auto&, const auto&, const auto&, std::stop_token) { return scanned; }};
    NoHost host;
    NoUploader uploader;
    EditorOpenFiles openFiles;
    CaptureLibraryActions actions{model, {history, host, uploader, pasteboard, workspace, exporter, openFiles,
                                          platform::mainThreadPoster()}};
    CaptureLibraryThumbnails thumbnails{[](const CaptureLibraryItem&, const CaptureLibraryThumbnails::CancelCheck&) {
        QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::darkCyan);
        return image;
    }};
    LibraryWindowState windowState;
};

void loadItems(Library& library) {
    library.model.refresh();
    library.clock.advance(CaptureLibraryModel::kRefreshDelay);
    while (library.model.isLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Lets the thumbnails the cards in view asked for arrive, with the clock stopped. In the program
// they are made on other cores while the main thread draws, and land between frames; pinned to one
// core, the pool's threads would take their turns inside the timed frame instead.
void settleThumbnails(Library& library) {
    const ThumbnailSlots& loads = library.thumbnails.loadSlots();
    while (loads.running() > 0 || !loads.waiterIDs().empty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::yield();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_LibraryModelToFirstPaint(benchmark::State& state) {
    application();
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<Library>();
        auto view = std::make_unique<CaptureLibraryView>(library->model, library->actions, library->thumbnails,
                                                         library->windowState, LibraryLayout::window, 40,
                                                         CaptureLibraryView::Options{});
        view->resize(1280, 800);
        view->show();
        QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();
        loadItems(*library);
        view->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        state.PauseTiming();
        state.counters["cards"] = view->grid().cardCount();
        view.reset();
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryModelToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// A scroll dirties the grid's viewport alone: the window keeps the sidebar's and the toolbar's
// pixels, so the frame repaints that region. With wholeWindow:1 every frame repaints the window.
void BM_LibraryScrolledFrame(benchmark::State& state) {
    application();
    Library library;
    CaptureLibraryView view(library.model, library.actions, library.thumbnails, library.windowState,
                            LibraryLayout::window, 40, CaptureLibraryView::Options{});
    view.resize(1280, 800);
    view.show();
    loadItems(library);
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    const QWidget& viewport = *view.grid().viewport();
    const QRegion repainted = state.range(0) ? QRegion(view.rect())
                                             : QRegion(QRect(viewport.mapTo(&view, QPoint(0, 0)), viewport.size()));
    QScrollBar& bar = *view.grid().verticalScrollBar();
    int step = 0;
    settleThumbnails(library);
    for (auto _ : state) {
        bar.setValue((step++ * 170) % bar.maximum());
        view.render(&frame, repainted.boundingRect().topLeft(), repainted);
        benchmark::DoNotOptimize(frame.bits());
        state.PauseTiming();
        settleThumbnails(library);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryScrolledFrame)->ArgName("wholeWindow")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The hover video of a 1080p recording on a grid card (thumbnail 170 × 95 at scale 2): from the
// start of playback (after the pointer's rest) to its first picture, decoded by FFmpeg.
void BM_HoverPreviewOpenToFirstFrame(benchmark::State& state) {
    application();
    bench_support::TemporaryStorageRoot root;
    const fs::path movie = root.path() / "screen.mov";
    const std::string make = "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=60 "
                             "-frames:v 120 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
                             movie.string() + "'";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("ffmpeg couldn't make the movie");
        return;
    }
    platform::FfmpegMovieReader movies;
    foundation::SystemClock clock;
    platform::QtScheduler scheduler;
    for (auto _ : state) {
        ui::MoviePicturePlayer player(ui::MoviePlayback{movies, clock, scheduler});
        bool shown = false;
        QObject::connect(&player, &ui::MoviePicturePlayer::pictureChanged, [&] { shown = true; });
        player.play(movie, 2 * 170, /*looping=*/true);
        while (!shown) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        player.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HoverPreviewOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
