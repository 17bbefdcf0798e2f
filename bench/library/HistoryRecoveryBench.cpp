// The launch's work on a large history: load the index, then the recovery that makes the
// storage private and enters the pictures no row names.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <QImage>

#include "HistoryIndexWriter.h"
#include "foundation/AtomicFile.h"
#include "library/HistoryFiles.h"
#include "library/HistoryRecovery.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 50'000;
constexpr int kUnindexed = 100;

// kRows indexed files and kUnindexed small PNGs in History that no row names.
class LaunchFixture {
public:
    LaunchFixture() {
        {
            bench_support::HistoryIndexWriter index;
            for (int i = 0; i < kRows; ++i) index.addScreenshot(i);
        }
        m_index = foundation::readFile(library::ScreenshotHistoryStore::indexURL()).value_or("");
        QImage picture(64, 48, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        m_png = library::historyFolderURL().parent_path() / "picture.png";
        picture.save(QString::fromStdString(m_png.string()), "PNG");
    }

    // Puts back the state before a launch: the old index, the unindexed pictures.
    void reset() const {
        (void)foundation::writeFileAtomically(library::ScreenshotHistoryStore::indexURL(), m_index);
        for (int i = 0; i < kUnindexed; ++i) {
            const fs::path file = library::historyFolderURL() / ("Unindexed " + std::to_string(i) + ".png");
            std::error_code ignored;
            fs::copy_file(m_png, file, fs::copy_options::overwrite_existing, ignored);
        }
    }

private:
    bench_support::TemporaryStorageRoot m_root;
    std::string m_index;
    fs::path m_png;
};

void BM_LaunchWithUnindexedFiles(benchmark::State& state) {
    LaunchFixture fixture;
    platform::FakeMovieReader movies;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
        library::ScreenshotHistoryStore store(movies);
        const auto report = library::recoverHistoryAtLaunch(store);
        if (report.indexed != kUnindexed || store.items().size() != kRows + kUnindexed) {
            state.SkipWithError("the launch did not index every file");
            break;
        }
    }
}
BENCHMARK(BM_LaunchWithUnindexedFiles)->Unit(benchmark::kMillisecond);

}  // namespace
