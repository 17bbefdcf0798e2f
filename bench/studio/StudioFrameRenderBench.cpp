// One 1920 × 1080 Studio export frame on the CPU: blurred wallpaper backdrop, padding 0.1,
// rounded corners, card shadow, a 1.5× zoom panning across the recording, the pointer, and a
// new 1920 × 1080 screen picture every frame (nothing comes from the screen-layer cache).
// Run pinned to one core with Qt's pool at one thread:
//   QT_THREAD_POOL_MAX_THREADS=1 taskset -c 0 build/bench/kc_studio_render_bench
// The GPU cases run on the machine's compute device, Mesa's software one included; on two
// cores of the processor:
//   LP_NUM_THREADS=2 taskset -c 0,1 build/bench/kc_studio_render_bench --benchmark_filter=24

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/GpuCompute.h"
#include "recorder/PointerCaptureFile.h"
#include "recorder/PointerTimeline.h"
#include "studio/render/StudioFrameCompositor.h"

namespace {

using namespace studio;
using namespace studio::render;

// Pans a 1.5× zoom from the top left to the bottom right; `speed` in unit anchor per second.
class PanningZoom final : public StudioFrameViewport {
public:
    explicit PanningZoom(double speed) : m_speed(speed) {}
    zoom::ViewportFrame frame(double t) const override {
        // Back and forth between 0.3 and 0.7 at `speed`.
        const double phase = std::fmod(t * m_speed, 0.8);
        const double a = 0.3 + (phase < 0.4 ? phase : 0.8 - phase);
        return {1.5, {a, a}};
    }
    double zoomAmount(double) const override { return 0; }
    zoom::CardAngle angle(double) const override { return zoom::CardAngle::flat(); }
    bool hasAngles() const override { return false; }

private:
    double m_speed;
};

QImage screenPicture(int seed) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(240, 242, 246));
    p.fillRect(QRect(0, 0, 380, 1080), QColor(30, 36, 50));
    for (int i = 0; i < 30; ++i) {
        p.fillRect(QRect(440, 60 + i * 32, 600 + ((i * 37 + seed * 11) % 500), 14), QColor(60, 66, 80));
    }
    return image;
}

struct Fixture {
    QTemporaryDir folder;
    std::vector<QImage> screens;
    StudioFrameCompositorConfiguration config;

    explicit Fixture(double panSpeed, bool motionBlur) {
        const std::string wallpaper = folder.path().toStdString() + "/wallpaper.png";
        QImage wall(2400, 1600, QImage::Format_RGB32);
        {
            QPainter p(&wall);
            QLinearGradient g(0, 0, 2400, 1600);
            g.setColorAt(0, QColor(40, 90, 200));
            g.setColorAt(1, QColor(220, 90, 140));
            p.fillRect(wall.rect(), g);
        }
        wall.save(QString::fromStdString(wallpaper));
        for (int i = 0; i < 4; ++i) screens.push_back(screenPicture(i));

        config.canvasSize = {1920, 1080};
        config.style.background = AnnotationCustomWallpaper{wallpaper};
        config.style.backgroundBlur = 0.5;
        config.style.padding = 0.1;
        config.style.cornerRadius = 0.03;
        config.style.shadow = 0.6;
        config.style.camera.isVisible = false;
        config.style.cursorStyle = CursorStyle::arrowLight;
        config.timing.framesPerSecond = 60;
        config.timing.motionBlurEnabled = motionBlur;
        config.viewport = std::make_shared<PanningZoom>(panSpeed);
        recorder::PointerCaptureFile capture;
        capture.travel = {{0, 0.2, 0.2}, {5, 0.8, 0.8}};
        config.pointer = std::make_shared<recorder::PointerTimeline>(recorder::PointerTimeline::make(
            capture, 5, QSizeF(1920, 1080), CursorSmoothing::smooth, std::nullopt, std::nullopt));
    }
};

enum class Renderer { cpu, gpu };

void renderFrames(benchmark::State& state, double panSpeed, bool motionBlur, Renderer renderer = Renderer::cpu) {
    Fixture fixture(panSpeed, motionBlur);
    if (renderer == Renderer::gpu) {
        fixture.config.gpuDevice = platform::sharedGpuComputeDevice(platform::GpuDeviceChoice::includingSoftware);
        if (!fixture.config.gpuDevice) {
            state.SkipWithError("no Vulkan device");
            return;
        }
    }
    StudioFrameCompositor compositor(fixture.config);
    QImage destination(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        const double t = 0.5 + frame / 60.0;
        // Each frame a different picture object, as decoded frames are.
        const QImage& screen = fixture.screens[frame % fixture.screens.size()];
        if (!compositor.render(screen, nullptr, false, destination, t, t)) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(destination.constBits());
        ++frame;
    }
    if (renderer == Renderer::gpu && compositor.gpuFrameCount() != frame) state.SkipWithError("the GPU did not draw");
}

// What moves between the processor and the device for one 1080p frame: the screen picture up,
// the finished frame back, each through its staging buffer.
void BM_GpuUploadAndReadback1080p(benchmark::State& state) {
    const auto device = platform::sharedGpuComputeDevice(platform::GpuDeviceChoice::includingSoftware);
    if (!device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const std::size_t bytes = 1920 * 1080 * 4;
    auto upload = device->makeBuffer(platform::GpuBufferKind::staging, bytes);
    auto source = device->makeBuffer(platform::GpuBufferKind::device, bytes);
    auto frame = device->makeBuffer(platform::GpuBufferKind::device, bytes);
    auto readback = device->makeBuffer(platform::GpuBufferKind::staging, bytes);
    auto commands = device->makeCommands();
    const QImage picture = screenPicture(0);
    QImage destination(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::memcpy(upload->mapped(), picture.constBits(), bytes);
        commands->copy(*upload, *source, bytes);
        commands->copy(*frame, *readback, bytes);
        if (!commands->run()) state.SkipWithError("the device failed");
        std::memcpy(destination.bits(), readback->mapped(), bytes);
        benchmark::DoNotOptimize(destination.constBits());
    }
}

// A slow pan: under 1.5 pixels a frame, one sample.
void BM_Render1080pPanningZoom(benchmark::State& state) { renderFrames(state, 0.002, true); }
// The export benchmark's pan, about 2 pixels a frame: two samples.
void BM_Render1080pPanTwoSamples(benchmark::State& state) { renderFrames(state, 0.05, true); }
// A pan of about 16 pixels a frame: 8 motion-blur samples.
void BM_Render1080pMotionBlur8(benchmark::State& state) { renderFrames(state, 0.4166, true); }

// A pan of about 48 pixels a frame: 24 samples, on the CPU and on the compute device.
void BM_Render1080pMotionBlur24Cpu(benchmark::State& state) { renderFrames(state, 1.25, true); }
void BM_Render1080pMotionBlur24Gpu(benchmark::State& state) { renderFrames(state, 1.25, true, Renderer::gpu); }

BENCHMARK(BM_Render1080pMotionBlur24Cpu)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Render1080pMotionBlur24Gpu)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GpuUploadAndReadback1080p)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Render1080pPanningZoom)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Render1080pPanTwoSamples)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Render1080pMotionBlur8)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
