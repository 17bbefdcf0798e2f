// The Library's scan and refresh over a large storage root: 5,000 screenshots in the history
// and 500 recording session folders. The scan runs off the main thread at every refresh; the
// snapshot, the filter pass and the counts run on it.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "HistoryIndexWriter.h"
#include "foundation/Clock.h"
#include "library/CaptureLibraryModel.h"
#include "library/CaptureLibraryScan.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingSession.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;
using recorder::RecordingSession;

constexpr int kScreenshots = 5'000;
constexpr int kRecordings = 500;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "kc_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// A storage root in a temporary folder: the history index with its files, and session folders
// with a movie, a manifest and a project record, every tenth also named by a history row.
class LibraryFixture {
public:
    LibraryFixture() {
        bench_support::HistoryIndexWriter index;
        for (int i = 0; i < kScreenshots; ++i) index.addScreenshot(i);
        for (int i = 0; i < kRecordings; ++i) {
            char stamp[64];
            std::snprintf(stamp, sizeof stamp,
                          "Kestrelcapture_2025-03-%02d-%02d-%02d-00_%06X.zephyrsnaprec",
                          1 + i / 24 % 28, i % 24, i % 60, i);
            const RecordingSession session(RecordingSession::recordingsRootURL() / stamp);
            fs::create_directories(session.directoryURL());
            std::ofstream(session.fileURL("screen.mov")) << "movie";
            recorder::CaptureManifest manifest;
            manifest.duration = 30 + i;
            manifest.pixelWidth = 3840;
            manifest.pixelHeight = 2160;
            std::ofstream(session.fileURL("capture.json"))
                << RecordingSession::encode(manifest).value();
            std::ofstream(session.fileURL("project.json"))
                << R"({"displayName":"Take )" << i << R"(","version":1})";
            if (i % 10 == 0) {
                char id[40];
                std::snprintf(id, sizeof id, "10000000-0000-4000-8000-%012d", i);
                index.row()
                    << R"({"id":")" << id
                    << R"(","createdAt":762872829,"updatedAt":762872829,"fileName":"x.mov",)"
                    << R"("pixelWidth":3840,"pixelHeight":2160,"kind":"video","recordingSessionPath":")"
                    << session.directoryURL().string() << R"("})";
            }
        }
    }

private:
    bench_support::TemporaryStorageRoot m_root;
};

// The fixture's storage root with the history loaded from it, as the Library reads it.
struct LoadedLibrary {
    std::vector<library::CaptureLibraryHistorySnapshot> snapshots() const {
        return {history.items().begin(), history.items().end()};
    }

    LibraryFixture files;
    platform::FakeMovieReader movies;
    library::ScreenshotHistoryStore history{movies};
};

void BM_LibraryScan(benchmark::State& state) {
    LoadedLibrary loaded;
    const auto snapshots = loaded.snapshots();
    size_t count = 0;
    for (auto _ : state) {
        const auto items =
            library::scanLibrary(snapshots, library::historyFolderURL(), std::nullopt);
        count = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    if (count != kScreenshots + kRecordings) state.SkipWithError("the fixture did not scan");
}
BENCHMARK(BM_LibraryScan)->Unit(benchmark::kMillisecond);

// refresh() to applied result: snapshot, the scan on its queue, the trip back, counts and the
// filter pass. Time on the fake clock is skipped; the rest is wall time.
void BM_LibraryRefresh(benchmark::State& state) {
    application();
    LoadedLibrary loaded;
    foundation::FakeClock clock;
    library::CaptureLibraryModel model(loaded.history, clock);
    for (auto _ : state) {
        model.refresh();
        clock.advance(library::CaptureLibraryModel::kRefreshDelay);
        while (model.isLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (model.items().size() != kScreenshots + kRecordings)
        state.SkipWithError("the fixture did not load");
}
BENCHMARK(BM_LibraryRefresh)->Unit(benchmark::kMillisecond);

// The main thread's share of a refresh: the snapshot of the history, then applying a scanned
// list that changed (counts, search keys, filter pass and sort). Timed by hand around those
// two steps; the scan (here a copy of a list made beforehand) runs on the scan queue.
void BM_LibraryRefreshMainThreadShare(benchmark::State& state) {
    application();
    LoadedLibrary loaded;
    const auto snapshots = loaded.snapshots();
    auto scanned = library::scanLibrary(snapshots, library::historyFolderURL(), std::nullopt);
    auto changed = scanned;
    changed.pop_back();
    foundation::FakeClock clock;
    bool flip = false;
    library::CaptureLibraryModel model(loaded.history, clock, {},
                                       [&](const auto&, const auto&, const auto&, std::stop_token) {
                                           return (flip = !flip) ? scanned : changed;
                                       });
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto start = Clock::now();
        model.refresh();  // takes the snapshot
        double mainThread = std::chrono::duration<double>(Clock::now() - start).count();
        clock.advance(library::CaptureLibraryModel::kRefreshDelay);
        while (model.isLoading()) {
            // Only the turn of the event loop that applies the result counts.
            start = Clock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!model.isLoading())
                mainThread += std::chrono::duration<double>(Clock::now() - start).count();
        }
        state.SetIterationTime(mainThread);
    }
}
BENCHMARK(BM_LibraryRefreshMainThreadShare)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
