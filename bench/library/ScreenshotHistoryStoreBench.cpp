// Load and save of a large screenshot history: the index is read once per launch and
// rewritten after every change.
#include <benchmark/benchmark.h>

#include <string>

#include "HistoryIndexWriter.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/TemporaryStorageRoot.h"

namespace {

constexpr int kRows = 10'000;

// A storage root in a temporary folder holding an index of kRows rows and their files.
class HistoryFixture {
public:
    HistoryFixture() {
        bench_support::HistoryIndexWriter index;
        for (int i = 0; i < kRows; ++i) {
            index.addScreenshot(i, R"(,"displayName":"Capture )" + std::to_string(i) + '"');
        }
    }

private:
    bench_support::TemporaryStorageRoot m_root;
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
