// Load and save of a large screenshot history: the index is read once per launch and
// rewritten after every change.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/Paths.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10'000;

// A storage root in a temporary folder holding an index of kRows rows and their files.
class HistoryFixture {
public:
    HistoryFixture() {
        std::string pattern = (fs::temp_directory_path() / "kc-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        foundation::setLocationsForTesting({.dataHome = m_root, .configHome = m_root, .picturesDir = m_root,
                                            .tempDir = m_root, .runtimeDir = m_root});
        const fs::path history = foundation::storageRoot() / "History";
        fs::create_directories(history);
        std::ofstream index(foundation::storageRoot() / "history.json");
        index << '[';
        for (int i = 0; i < kRows; ++i) {
            const std::string name = "Kestrel Capture 2025-03-05 at 14.07." + std::to_string(i) + ".png";
            std::ofstream(history / name) << 'x';
            char id[40];
            std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
            index << (i ? "," : "") << R"({"id":")" << id << R"(","createdAt":)" << 762872829.25 + i
                  << R"(,"updatedAt":762872829.5,"fileName":")" << name
                  << R"(","pixelWidth":2880,"pixelHeight":1800,"kind":"image","hasEdits":false,)"
                  << R"("displayName":"Capture )" << i << R"("})";
        }
        index << ']';
    }
    ~HistoryFixture() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

private:
    fs::path m_root;
};

void BM_HistoryLoad(benchmark::State& state) {
    HistoryFixture fixture;
    platform::FakeMovieReader movies;
    for (auto _ : state) {
        library::ScreenshotHistoryStore store(movies);
        benchmark::DoNotOptimize(store.items().size());
    }
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);

void BM_HistorySave(benchmark::State& state) {
    HistoryFixture fixture;
    platform::FakeMovieReader movies;
    library::ScreenshotHistoryStore store(movies);
    if (store.items().size() != kRows) state.SkipWithError("the fixture did not load");
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.save());
    }
}
BENCHMARK(BM_HistorySave)->Unit(benchmark::kMillisecond);

}  // namespace
