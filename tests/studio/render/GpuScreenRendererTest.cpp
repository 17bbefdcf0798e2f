#include "studio/render/GpuScreenRenderer.h"

#include <QPainter>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "GpuFixtures.h"
#include "RenderFixtures.h"
#include "platform/fake/FakeGpuComputeDevice.h"

namespace gpu_screen_renderer_test {

using studio::render::GpuScreenRenderer;

QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QPainterPath rectPath(QRectF rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Refusals come before any work on the device: a device that runs nothing shows them.
TEST(GpuScreenRendererTest, RefusedFramesLeaveTheDestinationAlone) {
    const auto device = std::make_shared<platform::FakeGpuComputeDevice>();
    const QSize canvas(1280, 720);
    auto renderer = GpuScreenRenderer::make(device, nullptr, rectPath({0, 0, 1280, 720}), false, QSizeF(canvas));
    ASSERT_TRUE(renderer);
    const QImage source = filled({640, 360}, QColor(20, 200, 90));
    const QImage big = filled({3840, 2160}, QColor(20, 200, 90));
    const QRectF card(100, 50, 640, 360);
    struct Case {
        const char* name;
        std::vector<QRectF> rects;
        QSize destination = {1280, 720};
        const QImage* source = nullptr;
    } cases[] = {
        {"no rectangles", {}},
        {"25 rectangles", std::vector<QRectF>(25, card)},
        {"zero width", {QRectF(100, 50, 0, 360)}},
        {"NaN origin", {QRectF(kNaN, 50, 640, 360)}},
        {"infinite origin", {QRectF(kInfinity, 50, 640, 360)}},
        {"negative height", {QRectF(100, 50, 640, -360)}},
        {"destination one pixel narrow", {card}, {1279, 720}},
        // The picture is reduced to 2000 wide for the 1000-pixel sample; 200 × 4 < 2000.
        {"sample under a quarter of the input", {QRectF(0, 0, 1000, 562), QRectF(0, 0, 200, 112)}, {1280, 720}, &big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage destination = filled(c.destination, QColor(255, 0, 255));
        const QImage before = destination;
        EXPECT_FALSE(renderer->render(c.source ? *c.source : source, c.rects, destination));
        EXPECT_EQ(destination, before);
    }
    EXPECT_EQ(device->dispatches(), 0);
    // The renderer still draws after refusing.
    QImage destination = filled(canvas, Qt::transparent);
    const std::vector<QRectF> rects{card};
    EXPECT_TRUE(renderer->render(source, rects, destination));
    EXPECT_EQ(device->dispatches(), 1);
    // A device failure is a refusal too, with the destination as it was.
    device->failingFromRun = device->runs() + 1;
    destination.fill(QColor(255, 0, 255));
    const QImage before = destination;
    EXPECT_FALSE(renderer->render(source, rects, destination));
    EXPECT_EQ(destination, before);
}

TEST(GpuScreenRendererTest, ALargeSourceIsReducedToTwiceTheLargestSample) {
    const auto device = gpu_fixtures::device();
    KC_REQUIRE_GPU_DEVICE(device);
    const QSize canvas(2560, 1440);
    auto renderer = GpuScreenRenderer::make(device, nullptr, rectPath({0, 0, 2560, 1440}), false, QSizeF(canvas));
    ASSERT_TRUE(renderer);
    const QImage source = render_fixtures::uiScreen({3840, 2160});
    QImage destination = filled(canvas, Qt::transparent);

    const std::vector<QRectF> small{QRectF(40, 30, 960, 540)};
    ASSERT_TRUE(renderer->render(source, small, destination));
    EXPECT_EQ(renderer->reducedSize(), QSize(1920, 1080));
    // Reduced or not, the picture lands where it belongs: the window's blue button.
    EXPECT_EQ(QColor(destination.pixel(40 + 960 * 0.8, 30 + 540 * 0.84)), QColor(10, 132, 255));

    const std::vector<QRectF> large{QRectF(80, 45, 2400, 1350)};
    ASSERT_TRUE(renderer->render(source, large, destination));
    EXPECT_EQ(renderer->reducedSize(), QSize());
    EXPECT_EQ(QColor(destination.pixel(80 + 2400 * 0.8, 45 + 1350 * 0.84)), QColor(10, 132, 255));
}

TEST(GpuScreenRendererTest, TheGroundOutsideTheCard) {
    const auto device = gpu_fixtures::device();
    KC_REQUIRE_GPU_DEVICE(device);
    const QSize canvas(320, 180);
    const QPainterPath card = rectPath({80, 45, 160, 90});
    const QImage source = filled({160, 90}, QColor(200, 30, 30));
    const std::vector<QRectF> everywhere{QRectF(0, 0, 320, 180)};
    const QImage wallpaper = filled(canvas, QColor(40, 60, 200));
    struct Case {
        const char* name;
        const QImage* backdrop;
        bool transparent;
        QRgb outside;
    } cases[] = {
        {"black without a backdrop", nullptr, false, qRgba(0, 0, 0, 255)},
        {"clear when asked", nullptr, true, qRgba(0, 0, 0, 0)},
        {"the backdrop", &wallpaper, true, qRgba(40, 60, 200, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto renderer = GpuScreenRenderer::make(device, c.backdrop, card, c.transparent, QSizeF(canvas));
        ASSERT_TRUE(renderer);
        QImage destination = filled(canvas, QColor(255, 0, 255));
        ASSERT_TRUE(renderer->render(source, everywhere, destination));
        EXPECT_EQ(destination.pixel(10, 10), c.outside);
        EXPECT_EQ(destination.pixel(160, 90), qRgb(200, 30, 30));  // the screen inside the card
    }
}

TEST(GpuScreenRendererTest, SamplesAverageWithEqualWeight) {
    const auto device = gpu_fixtures::device();
    KC_REQUIRE_GPU_DEVICE(device);
    auto renderer = GpuScreenRenderer::make(device, nullptr, rectPath({0, 0, 200, 100}), false, QSizeF(200, 100));
    ASSERT_TRUE(renderer);
    // Left half white, right half black: two samples 100 pixels apart cover the middle once
    // with each half, four samples spread the edge into steps of a quarter.
    QImage source = filled({100, 100}, Qt::black);
    QPainter(&source).fillRect(0, 0, 50, 100, Qt::white);
    QImage destination = filled({200, 100}, Qt::transparent);
    const std::vector<QRectF> two{QRectF(0, 0, 200, 100), QRectF(-100, 0, 200, 100)};
    ASSERT_TRUE(renderer->render(source, two, destination));
    EXPECT_NEAR(qRed(destination.pixel(50, 50)), 128, 1);  // white once, black once
    EXPECT_NEAR(qRed(destination.pixel(150, 50)), 0, 1);   // black both times
}

TEST(GpuScreenRendererTest, NoRendererWithoutItsKernelsOrADevice) {
    auto device = std::make_shared<platform::FakeGpuComputeDevice>();
    device->rejectsKernels = true;
    EXPECT_FALSE(GpuScreenRenderer::make(device, nullptr, QPainterPath(), false, QSizeF(64, 64)));
    EXPECT_FALSE(GpuScreenRenderer::make(nullptr, nullptr, QPainterPath(), false, QSizeF(64, 64)));
    auto working = std::make_shared<platform::FakeGpuComputeDevice>();
    for (QSizeF size : {QSizeF(kNaN, 64), QSizeF(64, kInfinity), QSizeF(0, 64)}) {
        EXPECT_FALSE(GpuScreenRenderer::make(working, nullptr, QPainterPath(), false, size));
    }
    EXPECT_TRUE(GpuScreenRenderer::make(working, nullptr, QPainterPath(), false, QSizeF(64, 64)));
}

}  // namespace gpu_screen_renderer_test
