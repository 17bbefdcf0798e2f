#include <benchmark/benchmark.h>

#include "motion/MotionCameraPath.h"
#include "motion/MotionFrameRenderer.h"

namespace {

using motion::MotionLayout;
using motion::MotionPlan;

// The layout of a 2560 × 1600 picture on its backdrop, and the standard plan on it.
const MotionLayout kLayout{QSizeF(2918.4, 1958.4), QRectF(179.2, 179.2, 2560, 1600)};

// One smoothed camera: 131 raw cameras for the standard plan.
void BM_SmoothedCamera(benchmark::State& state) {
    const MotionPlan& plan = MotionPlan::standard();
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(motion::camera(plan, t, kLayout));
        t = t > 9 ? 0 : t + 1.0 / 60;
    }
}
BENCHMARK(BM_SmoothedCamera);

// All camera work of one frame while the camera moves with motion blur on: the motion test,
// the level choice and four blurred samples (the renders themselves left out).
void BM_FrameCameraWork(benchmark::State& state) {
    const MotionPlan& plan = MotionPlan::standard();
    annotation::AnnotationBackgroundSettings look;
    QImage picture(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    const std::vector<motion::MotionImageLevel> levels =
        motion::makeMotionImageLevels(picture, 0.75);
    const MotionLayout base = MotionLayout::make(motion::backgroundSettings(plan.shape, look),
                                                 QSizeF(levels[0].image.size()));
    const int moving = int(2.6 * 60);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            motion::makeMotionFrameJob(plan, look, levels, base, true, moving));
    }
}
BENCHMARK(BM_FrameCameraWork)->Unit(benchmark::kMillisecond);

}  // namespace
