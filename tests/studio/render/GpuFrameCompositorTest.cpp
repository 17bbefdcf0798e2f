#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iostream>

#include <gtest/gtest.h>

#include "GpuFixtures.h"
#include "RenderFixtures.h"
#include "platform/fake/FakeGpuComputeDevice.h"
#include "studio/render/StudioFrameCompositor.h"

namespace gpu_frame_compositor_test {

using namespace studio;
using namespace studio::render;
using render_fixtures::PanViewport;

StudioFrameCompositorConfiguration scene(QSize canvas) {
    render_fixtures::ensureGuiApplication();
    StudioFrameCompositorConfiguration config;
    config.canvasSize = canvas;
    config.style.background = StoredColor{"", "", 0.18, 0.32, 0.62, 1};
    config.style.padding = 0.1;
    config.style.cornerRadius = 0.04;
    config.style.shadow = 0.8;
    config.style.camera.isVisible = false;
    config.timing.framesPerSecond = 30;
    return config;
}

// Sets the frame rate at which the card's travel within one frame makes `samples` motion-blur
// samples at `time` (1: motion blur off).
void useSamples(StudioFrameCompositorConfiguration& config, int samples, double time) {
    if (samples == 1) {
        config.timing.motionBlurEnabled = false;
        return;
    }
    const StudioFrameCompositor probe(config);
    const double h = 1e-3;
    const QRectF a = probe.screenRect(time - h);
    const QRectF b = probe.screenRect(time + h);
    const double speed = std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                                   std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())}) /
                         (2 * h);
    config.timing.framesPerSecond = speed / (2 * samples - 1);
    ASSERT_EQ(motionBlurSampleCount(speed / config.timing.framesPerSecond), samples);
}

QImage blankFrame(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The flat and tilted cards of the frame renderer's reference pictures, and a 4K recording in
// a small card, drawn by the CPU and by the GPU: the same frame within a small tolerance.
TEST(GpuFrameCompositorTest, TheGpuDrawsTheCpusFrame) {
    const auto device = gpu_fixtures::device();
    KC_REQUIRE_GPU_DEVICE(device);
    zoom::CardAngle tilt = zoom::CardAngle::zoomAngle(zoom::TiltPreset::isoLeft);
    tilt.fillsCanvas = false;
    // From four samples on the CPU averages them at half the card's size (its own shortcut),
    // which softens the picture's sharp edges: there the two agree less closely. (Against a
    // full-size CPU average every case here is above 44 dB.)
    const double fullSize = 40;
    const double halfSize = 36;
    struct Case {
        const char* name;
        int samples;
        bool tilted;
        QSize recording;
        double minimumPsnr;
    } cases[] = {
        {"flat, 1 sample", 1, false, {960, 540}, fullSize},
        {"flat, 2 samples", 2, false, {960, 540}, fullSize},
        {"flat, 8 samples", 8, false, {960, 540}, halfSize},
        {"flat, 24 samples", 24, false, {960, 540}, halfSize},
        {"tilted, 1 sample", 1, true, {960, 540}, fullSize},
        {"tilted, 8 samples", 8, true, {960, 540}, halfSize},
        {"4K source reduced", 1, false, {3840, 2160}, fullSize},
        {"4K source reduced, 8 samples", 8, false, {3840, 2160}, halfSize},
    };
    const double time = 0.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = scene({480, 270});
        if (c.tilted) config.style.background = StoredColor{"", "", 0.93, 0.93, 0.95, 1};
        config.viewport = std::make_shared<PanViewport>(zoom::ViewportFrame{1.5, {0.3, 0.3}},
                                                        zoom::ViewportFrame{1.5, {0.7, 0.7}}, 0.5, 0,
                                                        c.tilted ? tilt : zoom::CardAngle::flat());
        useSamples(config, c.samples, time);
        const QImage screen = render_fixtures::uiScreen(c.recording);

        StudioFrameCompositor cpu(config);
        QImage expected = blankFrame(config.canvasSize);
        ASSERT_TRUE(cpu.render(screen, nullptr, false, expected, time, time));
        config.gpuDevice = device;
        StudioFrameCompositor gpu(config);
        QImage drawn = blankFrame(config.canvasSize);
        ASSERT_TRUE(gpu.render(screen, nullptr, false, drawn, time, time));
        EXPECT_EQ(gpu.gpuFrameCount(), 1);
        EXPECT_EQ(cpu.gpuFrameCount(), 0);
        const double psnr = gpu_fixtures::psnr(expected, drawn);
        std::cout << c.name << ": " << psnr << " dB\n";
        EXPECT_GE(psnr, c.minimumPsnr);
    }
}

TEST(GpuFrameCompositorTest, AFailureHandsTheRestOfTheExportToTheCpu) {
    auto device = std::make_shared<platform::FakeGpuComputeDevice>();
    // The renderer's two uploads and the first frame succeed; the second frame fails.
    device->failingFromRun = 4;
    auto config = scene({320, 180});
    config.viewport = std::make_shared<PanViewport>(zoom::ViewportFrame{1.5, {0.3, 0.3}},
                                                    zoom::ViewportFrame{1.5, {0.7, 0.7}}, 2);
    const QImage screen = render_fixtures::uiScreen({640, 360});
    StudioFrameCompositor cpu(config);
    config.gpuDevice = device;
    StudioFrameCompositor gpu(config);

    QImage frame = blankFrame(config.canvasSize);
    ASSERT_TRUE(gpu.render(screen, nullptr, false, frame, 0.1, 0.1));
    EXPECT_EQ(gpu.gpuFrameCount(), 1);
    EXPECT_FALSE(gpu.gpuFailed());
    for (double time : {0.2, 0.3}) {
        SCOPED_TRACE(time);
        QImage expected = blankFrame(config.canvasSize);
        ASSERT_TRUE(cpu.render(screen, nullptr, false, expected, time, time));
        QImage drawn = blankFrame(config.canvasSize);
        ASSERT_TRUE(gpu.render(screen, nullptr, false, drawn, time, time));
        EXPECT_EQ(drawn, expected);  // the failed frame too: the CPU drew it whole
    }
    EXPECT_TRUE(gpu.gpuFailed());
    EXPECT_EQ(gpu.gpuFrameCount(), 1);
    EXPECT_EQ(device->runs(), 4);  // never tried again

    // The renderer switch keeps a working device idle.
    auto idle = std::make_shared<platform::FakeGpuComputeDevice>();
    config.gpuDevice = idle;
    config.forceCpuRenderer = true;
    StudioFrameCompositor forced(config);
    ASSERT_TRUE(forced.render(screen, nullptr, false, frame, 0.1, 0.1));
    EXPECT_EQ(forced.gpuFrameCount(), 0);
    EXPECT_EQ(idle->runs(), 0);
}

TEST(GpuFrameCompositorTest, LooksKeepTheirRenderersAndBlendsUseTheCpu) {
    auto device = std::make_shared<platform::FakeGpuComputeDevice>();
    auto config = scene({320, 180});
    config.timing.motionBlurEnabled = false;
    config.gpuDevice = device;
    StudioLookTrack track;
    track.base = config.style;
    RecordingStudioStyle wide = config.style;
    wide.padding = 0.02;
    track.entries = {{0, 2, config.style}, {2, 4, wide}};
    config.lookTrack = track;
    StudioFrameCompositor compositor(config);
    const QImage screen = render_fixtures::uiScreen({640, 360});
    const auto renderAt = [&](double t) {
        QImage frame = blankFrame(config.canvasSize);
        EXPECT_TRUE(compositor.render(screen, nullptr, false, frame, t, t));
    };
    // A renderer's making uploads its backdrop and mask in two runs; a frame is one run.
    renderAt(1);
    EXPECT_EQ(device->runs(), 3);
    renderAt(2.1);  // easing between the looks: the CPU draws
    EXPECT_TRUE(compositor.isInLookTransition());
    EXPECT_EQ(device->runs(), 3);
    renderAt(3);
    EXPECT_EQ(device->runs(), 6);
    renderAt(1);  // the first look's renderer again, not a new one
    EXPECT_EQ(device->runs(), 7);
    EXPECT_EQ(compositor.gpuFrameCount(), 3);
    EXPECT_FALSE(compositor.gpuFailed());
}

}  // namespace gpu_frame_compositor_test
