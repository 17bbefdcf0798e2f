#include "studio/document/RecordingStudioLayout.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace studio;
using LayoutInputs = RecordingStudioLayout::LayoutInputs;
using Mode = RecordingStudioLayout::ContentMode;

void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

RecordingStudioStyle styleWith(double padding) {
    RecordingStudioStyle style;
    style.padding = padding;
    return style;
}

TEST(RecordingStudioLayoutTest, PaddingAndCard) {
    struct Case {
        const char* name;
        double padding;
        QSizeF canvas;
        LayoutInputs inputs;
        QRectF card;
    };
    const Case cases[] = {
        {"uniform keeps fractions", 0.06, {1920, 1080}, {.usesUniformPadding = true}, {64.8, 64.8, 1790.4, 950.4}},
        {"otherwise rounded", 0.06, {1920, 1080}, {}, {116, 65, 1689, 950}},
        {"uniform padding is capped", 0.6, {1920, 1080}, {.usesUniformPadding = true}, {513, 513, 894, 54}},
        {"negative padding is none", -0.1, {1920, 1080}, {.usesUniformPadding = true}, {0, 0, 1920, 1080}},
        {"16:9 fitted on a square", 0.06, {1000, 1000}, {.contentAspect = 16.0 / 9.0}, {60, 253, 880, 495}},
        {"16:9 filling a square", 0.06, {1000, 1000}, {.contentAspect = 16.0 / 9.0, .contentMode = Mode::fill},
         {60, 60, 880, 880}},
        {"uniform refits to the content's shape", 0.0, {1000, 1000},
         {.usesUniformPadding = true, .contentAspect = 2.0}, {0, 250, 1000, 500}},
        {"a crop gives the card its shape", 0, {1000, 1000},
         {.contentAspect = 1.0, .contentCropRect = QRectF(0, 0, 1, 0.5)}, {0, 250, 1000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = RecordingStudioLayout::make(styleWith(c.padding), c.canvas, c.inputs);
        expectRect(layout.cardRect, c.card);
        EXPECT_DOUBLE_EQ(layout.cardCornerRadius, 0.02 * std::min(c.canvas.width(), c.canvas.height()));
        EXPECT_FALSE(layout.turnArea);
        EXPECT_TRUE(layout.bubbleRect.isEmpty());
    }
    const auto filled = RecordingStudioLayout::make(styleWith(0.06), {1000, 1000},
                                                    {.contentAspect = 16.0 / 9.0, .contentMode = Mode::fill});
    EXPECT_NEAR(filled.contentFillSize.width(), 880 * 16.0 / 9.0, 1e-9);
    EXPECT_NEAR(filled.contentFillSize.height(), 880, 1e-9);
    const auto cropped = RecordingStudioLayout::make(styleWith(0), {1000, 1000},
                                                     {.contentAspect = 1.0, .contentCropRect = QRectF(0, 0, 1, 0.5)});
    EXPECT_EQ(cropped.contentFillSize, QSizeF(1000, 1000));
}

TEST(RecordingStudioLayoutTest, FloatingBubble) {
    RecordingStudioStyle style;
    style.camera.layout = RecordingCameraLayout::bubble;
    style.camera.size = 0.01;
    style.camera.roundness = 0;
    style.camera.center = {1, 1};
    const auto tiny = RecordingStudioLayout::make(style, {1920, 1080}, {.includeBubble = true});
    expectRect(tiny.bubbleRect, {1896, 1056, 24, 24});
    EXPECT_EQ(tiny.bubbleCornerRadius, 4);

    style.camera.size = 0.2;
    style.camera.roundness = 0.5;
    style.camera.center = {0.5, 0.5};
    struct Case {
        RecordingCameraLayout layout;
        QSizeF size;
    };
    for (const Case& c : {Case{RecordingCameraLayout::portrait, {162, 216}}, Case{RecordingCameraLayout::wide, {216, 162}},
                          Case{RecordingCameraLayout::cutout, {216, 155.52}}, Case{RecordingCameraLayout::camera, {216, 216}}}) {
        style.camera.layout = c.layout;
        const auto layout = RecordingStudioLayout::make(style, {1920, 1080}, {.includeBubble = true});
        EXPECT_NEAR(layout.bubbleRect.width(), c.size.width(), 1e-9);
        EXPECT_NEAR(layout.bubbleRect.height(), c.size.height(), 1e-9);
        EXPECT_EQ(layout.bubbleRect.center(), QPointF(960, 540));
        EXPECT_DOUBLE_EQ(layout.bubbleCornerRadius, 0.5 * c.size.width());
    }
    EXPECT_TRUE(RecordingStudioLayout::make(style, {1920, 1080}, {}).bubbleRect.isEmpty());
    style.camera.isVisible = false;
    EXPECT_TRUE(RecordingStudioLayout::make(style, {1920, 1080}, {.includeBubble = true}).bubbleRect.isEmpty());
}

TEST(RecordingStudioLayoutTest, SideBySideCamera) {
    RecordingStudioStyle style = styleWith(0.06);
    style.camera.layout = RecordingCameraLayout::split;
    const LayoutInputs sixteenNine{.includeBubble = true, .contentAspect = 16.0 / 9.0};

    // Everything fits on a wide canvas: the camera is 0.75 of the area height wide.
    const auto fits = RecordingStudioLayout::make(style, {3000, 1000}, sixteenNine);
    EXPECT_EQ(fits.bubbleRect.height(), 880);
    // Made integral: a half-point origin adds one point.
    EXPECT_EQ(fits.bubbleRect.width(), 661);
    EXPECT_EQ(fits.bubbleRect.left(), std::floor(fits.bubbleRect.left()));
    EXPECT_GT(fits.bubbleRect.left(), fits.cardRect.right());  // camera centre x 0.86: on the right
    ASSERT_TRUE(fits.turnArea);
    EXPECT_EQ(*fits.turnArea, fits.cardRect);
    EXPECT_EQ(fits.bubbleCornerRadius, fits.cardCornerRadius);

    // It doesn't on 16:9: both shrink to one smaller height.
    const auto shrunk = RecordingStudioLayout::make(style, {1920, 1080}, sixteenNine);
    EXPECT_NEAR(shrunk.bubbleRect.height(), (1689 - 43.2) / (16.0 / 9.0 + 0.75), 1.0);
    EXPECT_NEAR(shrunk.cardRect.height(), shrunk.bubbleRect.height(), 1.0);
    EXPECT_NEAR(shrunk.bubbleRect.width(), 0.75 * shrunk.bubbleRect.height(), 1.0);

    // Stacked in a tall area, the camera at the bottom for a centre below the middle.
    const auto stacked = RecordingStudioLayout::make(style, {1080, 1920}, sixteenNine);
    EXPECT_GT(stacked.bubbleRect.top(), stacked.cardRect.top());
    EXPECT_EQ(stacked.bubbleRect.width(), 950);

    // Beside: the camera square is held to 0.45 of the length less the gap.
    RecordingStudioStyle beside = styleWith(0);
    beside.camera.layout = RecordingCameraLayout::beside;
    beside.camera.splitShare = 0.65;
    beside.camera.roundness = 0.9;
    const auto square = RecordingStudioLayout::make(beside, {1000, 1000}, {.includeBubble = true, .contentAspect = 1.0});
    EXPECT_EQ(square.bubbleRect, QRectF(545, 297, 405, 406));  // 405 square at (545, 297.5), integral
    EXPECT_DOUBLE_EQ(square.bubbleCornerRadius, 405 * 0.5);

    // The preview of the whole frame lays out no side camera.
    const auto preview = RecordingStudioLayout::make(
        style, {1920, 1080}, {.includeBubble = true, .contentAspect = 16.0 / 9.0, .laysOutSideCamera = false});
    EXPECT_TRUE(preview.bubbleRect.isEmpty());
    EXPECT_FALSE(preview.turnArea);
}

TEST(RecordingStudioLayoutTest, CanvasForTheRecordingsShape) {
    const auto plain = RecordingStudioLayout::canvasSizeFor(styleWith(0.06), {1920, 1080}, QRectF(0, 0, 1, 1), true);
    const double e = 1080 * 0.06 / 0.88;
    EXPECT_NEAR(plain.width(), 1920 + 2 * e, 1e-9);
    EXPECT_NEAR(plain.height(), 1080 + 2 * e, 1e-9);

    auto style = styleWith(0.06);
    style.camera.layout = RecordingCameraLayout::split;
    const auto withCamera = RecordingStudioLayout::canvasSizeFor(style, {1920, 1080}, QRectF(0, 0, 1, 1), true);
    EXPECT_NEAR(withCamera.width(), 1920 + 2 * e + std::min(0.04 * (1080 + 2 * e), e) + 0.75 * 1080, 1e-9);
    const auto halfCrop = RecordingStudioLayout::canvasSizeFor(styleWith(0), {1920, 1080}, QRectF(0.5, 0, 0.5, 1), false);
    EXPECT_EQ(halfCrop, QSizeF(960, 1080));
}

TEST(RecordingStudioLayoutTest, CropsAndCropZoom) {
    EXPECT_FALSE(isActiveVideoCrop(QRectF(0, 0, 1, 1)));
    EXPECT_FALSE(isActiveVideoCrop(QRectF(0.2, 0.2, 0.00005, 0.5)));  // a sliver is the whole frame
    EXPECT_FALSE(isActiveVideoCrop(QRectF(-1, -1, 3, 3)));
    EXPECT_TRUE(isActiveVideoCrop(QRectF(1, 1, -0.5, -0.5)));  // standardised

    const QRectF crop(0.25, 0.25, 0.5, 0.5);
    const auto unzoomed = videoCropZoom(1, {0.1, 0.9}, crop);
    EXPECT_EQ(unzoomed.magnification, 1);
    EXPECT_EQ(unzoomed.anchor, (UnitPoint{0.5, 0.5}));
    const auto zoomed = videoCropZoom(2, {0, 0}, crop);
    EXPECT_EQ(zoomed.magnification, 2);
    EXPECT_DOUBLE_EQ(zoomed.anchor.x, 0.375);
    EXPECT_DOUBLE_EQ(zoomed.anchor.y, 0.375);
    const auto whole = videoCropZoom(0.5, {0.1, 0.2}, QRectF(0, 0, 1, 1));
    EXPECT_EQ(whole.magnification, 0.5);
    EXPECT_EQ(whole.anchor, (UnitPoint{0.1, 0.2}));
}

TEST(RecordingStudioLayoutTest, PerFrameAdjustments) {
    RecordingStudioLayout layout;
    layout.canvasSize = {1000, 800};
    layout.cardRect = {250, 200, 500, 400};
    layout.contentFillSize = {500, 400};
    layout.cardCornerRadius = 20;
    const auto filled = layout.fillingFrame(1);
    expectRect(filled.cardRect, {0, 0, 1000, 800});
    EXPECT_EQ(filled.cardCornerRadius, 0);
    EXPECT_EQ(filled.contentFillSize, QSizeF(1000, 800));
    EXPECT_EQ(layout.fillingFrame(0.00001).cardRect, layout.cardRect);
    auto turned = layout;
    turned.turnArea = layout.cardRect;
    EXPECT_EQ(turned.fillingFrame(0.5).cardRect, layout.cardRect);

    layout.bubbleRect = {800, 600, 100, 100};
    layout.bubbleCornerRadius = 10;
    RecordingCameraBubbleSettings camera;
    camera.layout = RecordingCameraLayout::bubble;
    const auto shrunk = layout.shrinkingBubble(camera, 2);
    expectRect(shrunk.bubbleRect, {830, 630, 70, 70});  // keeps its bottom-right edges
    EXPECT_DOUBLE_EQ(shrunk.bubbleCornerRadius, 7);
    expectRect(layout.shrinkingBubble(camera, 0.5).bubbleRect, {815, 615, 85, 85});
    for (auto never : {RecordingCameraLayout::cutout, RecordingCameraLayout::camera}) {
        camera.layout = never;
        EXPECT_EQ(layout.shrinkingBubble(camera, 1).bubbleRect, layout.bubbleRect);
    }

    const QRectF top(100, 50, 100, 100);
    const auto popOut = RecordingStudioLayout::popOutCameraRect(top, 0.1, QSizeF(1000, 800));
    EXPECT_NEAR(popOut.width(), 0.3 * 142, 1e-9);
    EXPECT_DOUBLE_EQ(popOut.bottom(), top.bottom());
    const auto low = RecordingStudioLayout::popOutCameraRect({900, 600, 100, 100}, 1, QSizeF(1000, 800));
    EXPECT_DOUBLE_EQ(low.bottom(), 800);
    EXPECT_DOUBLE_EQ(low.right(), 1000);  // held inside the canvas
}

}  // namespace
