// The camera cut-out on one core: the person mask (segmentation network and refinement) and the
// cut-out or background-blurred picture of one 1280 × 720 camera frame.
#include <sched.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <QGuiApplication>
#include <QImage>

#include "platform/linux/OpenCvImageAnalysis.h"
#include "recorder/CameraCutout.h"

namespace {

QImage cameraFrame() {
    static const QImage frame = QImage(KC_CUTOUT_PORTRAIT)
                                    .scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
    return frame;
}

platform::OpenCvImageAnalysis& analysis() {
    static platform::OpenCvImageAnalysis shared;
    return shared;
}

void BM_CutoutImage(benchmark::State& state) {
    const bool accurate = state.range(0) != 0;
    recorder::CameraCutout cutout(analysis());
    const QImage frame = cameraFrame();
    for (auto _ : state) {
        auto image = cutout.cutoutImage(frame, accurate);
        if (!image) state.SkipWithError("no cut-out");
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel(accurate ? "accurate" : "balanced");
}
BENCHMARK(BM_CutoutImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BackgroundBlurImage(benchmark::State& state) {
    recorder::CameraCutout cutout(analysis());
    const QImage frame = cameraFrame();
    for (auto _ : state) {
        auto image = cutout.backgroundBlurImage(frame, false, state.range(0) / 1000.0);
        if (!image) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel("balanced, blur fraction " + std::to_string(state.range(0) / 1000.0));
}
BENCHMARK(BM_BackgroundBlurImage)->Arg(18)->Arg(45)->Unit(benchmark::kMillisecond);

// The segmentation network alone, for the share of the mask's time that refinement takes.
void BM_PersonMaskNetwork(benchmark::State& state) {
    const QImage frame = cameraFrame();
    for (auto _ : state) {
        auto mask = analysis().personMask(frame, platform::PersonSegmentationQuality::balanced);
        benchmark::DoNotOptimize(mask);
    }
}
BENCHMARK(BM_PersonMaskNetwork)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // One core: this thread on the first processor it may use, and OpenCV without its pool.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof one, &one);
                break;
            }
        }
    }
    cv::setNumThreads(0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
