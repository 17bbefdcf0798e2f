// A film's export apart: one frame's render, the encoding of a film's frames, and the whole
// export (render and encode together) against the film's own length. For the two-core figure
// run under `taskset -c 0,1`.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <atomic>
#include <filesystem>
#include <thread>

#include "annotation/editor/look/LayerCache.h"
#include "motion/MotionCameraPath.h"
#include "motion/MotionExporter.h"
#include "motion/MotionFrameRenderer.h"
#include "platform/linux/FfmpegMovieWriter.h"

namespace {

using motion::MotionPlan;

// A 2560 × 1600 interface-like picture.
QImage benchPicture() {
    QImage image(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 246, 248));
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, 2560, 160), QColor(40, 60, 120));
    p.fillRect(QRectF(0, 160, 460, 1440), QColor(225, 228, 236));
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(620 + 640 * i, 320, 512, 400), QColor::fromHsv(120 * i, 160, 220));
    p.setPen(QColor(170, 170, 185));
    for (int y = 880; y < 1580; y += 16) p.drawLine(620, y, 2360, y);
    return image;
}

// The editor's default look filmed: the Motion backdrop (a wallpaper) with the card's shadow.
annotation::AnnotationBackgroundSettings benchLook() { return {}; }

void ensureApplication() {
    static int argc = 1;
    static char name[] = "kc_motion_export_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

// One moving frame with motion blur (four renders), drawn into a 1920 × 1080 frame.
void BM_MovingFrameRender(benchmark::State& state) {
    ensureApplication();
    const MotionPlan& plan = MotionPlan::standard();
    const QImage picture = benchPicture();
    const auto look = benchLook();
    const auto adapted = motion::backgroundSettings(plan.shape, look);
    const QSizeF canvas = motion::MotionLayout::make(adapted, QSizeF(picture.size())).canvasSize;
    const auto levels = motion::makeMotionImageLevels(
        picture, motion::motionOutputScale(canvas, motion::MotionVideoSize::hd));
    const auto base = motion::MotionLayout::make(adapted, QSizeF(levels[0].image.size()));
    const QSize output = motion::motionOutputSize(canvas, motion::MotionVideoSize::hd);
    annotation::LayerCache cache;
    const auto job = motion::makeMotionFrameJob(plan, look, levels, base, true, int(2.6 * 60));
    for (auto _ : state) benchmark::DoNotOptimize(motion::renderMotionFrame(job, output, &cache));
}
// CPU time counts every thread of the process: the warp's row bands run on helper threads.
BENCHMARK(BM_MovingFrameRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The encoding alone: the standard film's 546 frames of 1920 × 1080 H.264, one picture.
void BM_HdEncode(benchmark::State& state) {
    QImage frame = benchPicture().scaled(1920, 1080);
    platform::FfmpegMovieWriterFactory writers;
    const auto file = std::filesystem::temp_directory_path() / "kc-motion-bench-encode.mp4";
    for (auto _ : state) {
        platform::MovieWriterSettings settings;
        settings.file = file;
        settings.width = 1920;
        settings.height = 1080;
        settings.videoBitRate = motion::motionVideoBitRate(motion::MotionVideoSize::hd, {1920, 1080});
        settings.exportEncoding = platform::MovieExportEncoding{
            .container = platform::MovieExportEncoding::Container::mpeg4,
            .optimizeForNetworkUse = true};
        auto writer = writers.create(settings);
        if (!writer) state.SkipWithError("no writer");
        for (int k = 0; k < 546 && writer; ++k) {
            while (!(*writer)->isReadyForVideo()) std::this_thread::yield();
            (void)(*writer)->appendVideo(frame, k / 60.0);
        }
        if (writer) (void)(*writer)->finish(546 / 60.0);
    }
    std::filesystem::remove(file);
    state.counters["x_real_time"] = benchmark::Counter(
        double(state.iterations()) * 9.1, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HdEncode)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);

// The whole hd export of the standard film; x_real_time is seconds of work per film second.
void BM_HdExport(benchmark::State& state) {
    ensureApplication();
    const QImage picture = benchPicture();
    platform::FfmpegMovieWriterFactory writers;
    std::atomic<bool> cancel = false;
    for (auto _ : state) {
        auto film = motion::exportMotionFilm(MotionPlan::standard(), picture, benchLook(),
                                             motion::MotionVideoSize::hd, true, {writers}, cancel, {});
        if (!film) state.SkipWithError("export failed");
        else std::filesystem::remove(*film);
    }
    state.counters["x_real_time"] = benchmark::Counter(
        double(state.iterations()) * 9.1, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HdExport)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);

}  // namespace
