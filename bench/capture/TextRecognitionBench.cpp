// Reading the text of a 1100 × 700 area of an application window in-process, on one core (the
// settings page of support/SettingsPagePicture.h). The words drawn are known, so the share of them read back exactly is
// reported next to the time a recognition takes. The engine is loaded before timing starts.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

#include "platform/linux/TesseractTextRecognizer.h"
#include "support/SettingsPagePicture.h"

namespace {

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "kc_capture_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        // Another benchmark in this executable may have made one already.
        if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            return existing;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);  // never destroyed: Qt's caches outlive main
    }();
    return *app;
}

// The engine parallelises some layers with OpenMP, whose runtime fixes its thread count from
// the environment when it loads, before any code here runs, and offers no process-wide way to
// lower it afterwards. So the executable starts itself again, once, with the limit set; the
// other benchmarks in it don't use OpenMP and are unaffected.
const bool engineOnOneCore = [] {
    if (std::getenv("OMP_THREAD_LIMIT")) return true;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(cmdline), {}};
    std::vector<std::string> args;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (args.empty()) return false;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv.data());
    unsetenv("OMP_THREAD_LIMIT");  // exec failed: carry on, the engine may use more cores
    return false;
}();

using Page = bench_support::SettingsPage;

Page makePage() {
    application();
    return bench_support::settingsPage();
}

// The share of the drawn words, each counted as often as it was drawn, that appear as exact
// whitespace-separated tokens in the recognised text.
double wordAccuracy(const std::vector<std::string>& drawn, const platform::RecognizedText& read) {
    std::map<std::string, int> found;
    for (const platform::RecognizedLine& line : read.lines) {
        std::istringstream tokens(line.text);
        for (std::string token; tokens >> token;) ++found[token];
    }
    std::size_t matched = 0;
    for (const std::string& word : drawn) {
        auto it = found.find(word);
        if (it != found.end() && it->second > 0) {
            --it->second;
            ++matched;
        }
    }
    return drawn.empty() ? 0 : static_cast<double>(matched) / static_cast<double>(drawn.size());
}

void BM_TextRecognitionUiArea(benchmark::State& state) {
    static const Page page = makePage();
    // Never destroyed, like the app: the engine's own caches are torn down before it would be.
    static auto* recognizer = new platform::TesseractTextRecognizer();

    // Loads the engine (first run only) and checks it works, outside the timing.
    platform::TextRecognizer::Result result = recognizer->recognize(page.image);
    if (!result) {
        state.SkipWithError(std::string(platform::describe(result.error())).c_str());
        return;
    }

    for (auto _ : state) {
        result = recognizer->recognize(page.image);
        benchmark::DoNotOptimize(result);
    }
    if (!result) {
        state.SkipWithError(std::string(platform::describe(result.error())).c_str());
        return;
    }
    state.counters["word_accuracy"] = wordAccuracy(page.words, *result);
    state.counters["words"] = static_cast<double>(page.words.size());
    state.counters["upscale"] = result->upscale;
    state.counters["one_core"] = engineOnOneCore ? 1 : 0;
    // Seconds per recognition, over wall time (the work runs on the recognizer's thread).
    state.counters["s_per_recognition"] = benchmark::Counter(
        static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Wall time, and CPU time over the whole process so the recognizer's thread is included.
BENCHMARK(BM_TextRecognitionUiArea)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

}  // namespace
