// Smart redaction on real backends, on one core: the time to find the private details of a
// 1920 × 1080 interface page (Tesseract and OpenCV's face cascade), and the share of details
// planted on ten generated pages (four each, Inter at 12 to 16 px) found of the right kind within
// 4 px of their ink, with what is found on a page holding none.
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "annotation/editor/SensitivePage.h"
#include "annotation/editor/SmartRedactionDetector.h"
#include "foundation/BackgroundTask.h"
#include "platform/linux/OpenCvFaceDetector.h"
#include "platform/linux/QtImageCodec.h"
#include "platform/linux/TesseractTextRecognizer.h"

namespace {

struct Backends {
    platform::TesseractTextRecognizer text;
    platform::OpenCvFaceDetector faces;
    platform::QtImageCodec codec;
    annotation::SmartRedactionDetector detector{text, faces, codec};
};

Backends& backends() {
    static Backends shared;
    return shared;
}

void BM_SensitiveRegionsOfAPage(benchmark::State& state) {
    const sensitive_page::Page page = sensitive_page::referencePage();
    auto& detector = backends().detector;
    (void)detector.sensitiveRegions(page.image, {});  // loads the engine and the cascade
    std::size_t found = 0;
    for (auto _ : state) {
        found = detector.sensitiveRegions(page.image, {}).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["regions"] = double(found);
}
BENCHMARK(BM_SensitiveRegionsOfAPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RecallOnTenPages(benchmark::State& state) {
    auto& detector = backends().detector;
    int planted = 0, found = 0, onBlank = 0;
    for (auto _ : state) {
        planted = found = 0;
        for (unsigned seed = 1; seed <= 10; ++seed) {
            const sensitive_page::Page page = sensitive_page::randomPage(seed);
            const auto regions = detector.sensitiveRegions(page.image, {});
            const QSizeF margin = annotation::textPadding(page.image.width(), page.image.height());
            for (const sensitive_page::Planted& detail : page.planted) {
                ++planted;
                found += std::ranges::any_of(regions, [&](const annotation::SmartRedactionRegion& r) {
                    return r.kind == detail.kind &&
                           sensitive_page::coversWithin(r.bounds, detail.ink, page.image.size(), margin, 4);
                });
            }
        }
        onBlank = int(detector.sensitiveRegions(sensitive_page::randomPage(0, false).image, {}).size());
    }
    state.counters["planted"] = planted;
    state.counters["found"] = found;
    state.counters["recall"] = planted ? double(found) / planted : 0;
    state.counters["onBlankPage"] = onBlank;
}
BENCHMARK(BM_RecallOnTenPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The engine's OpenMP runtime fixes its thread count when it loads: start again, once,
    // with the limit set, so the figures are for one core.
    if (!std::getenv("OMP_THREAD_LIMIT")) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
