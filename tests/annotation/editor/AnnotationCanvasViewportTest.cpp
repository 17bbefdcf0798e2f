#include "annotation/editor/AnnotationCanvasViewport.h"

#include <gtest/gtest.h>

#include <limits>

namespace annotation {
namespace {

AnnotationCanvasViewport viewportAt(double percent, double displayScale = 1,
                                    QSizeF canvas = {1000, 800}) {
    AnnotationCanvasViewport viewport;
    viewport.update({canvas, {1200, 900}, displayScale, {44, 28}});
    viewport.scale = percent / (displayScale * 100);
    return viewport;
}

TEST(AnnotationCanvasViewportTest, StepsStopAtTheLimits) {
    struct Case {
        double from;
        double factor;
        int expected;
    };
    for (const Case& c : {Case{900, 1.25, 1000}, Case{1000, 1.25, 1000}, Case{11, 0.8, 10},
                          Case{100, 1.25, 125}}) {
        auto viewport = viewportAt(c.from);
        viewport.zoom(viewport.scale * c.factor);
        EXPECT_EQ(viewport.zoomPercent(), c.expected) << c.from;
        EXPECT_EQ(viewport.isFitting, c.from == c.expected);  // no change, no zoom
    }
    // Below the smallest scale a step in still multiplies; a step out changes nothing.
    auto small = viewportAt(5);
    small.zoom(small.scale * 1.25);
    EXPECT_NEAR(small.scale, 0.0625, 1e-12);
    small.zoom(small.scale * 0.8);
    EXPECT_NEAR(small.scale, 0.0625, 1e-12);
}

TEST(AnnotationCanvasViewportTest, PercentOnAHighDensityScreenAndRefusedTargets) {
    auto viewport = viewportAt(50, 2);
    viewport.zoom(100.0 / (2 * 100));
    EXPECT_DOUBLE_EQ(viewport.scale, 0.5);
    EXPECT_EQ(viewport.zoomPercent(), 100);

    const AnnotationCanvasViewport before = viewport;
    for (double target : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()}) {
        viewport.zoom(target);
        EXPECT_EQ(viewport, before);
    }
    AnnotationCanvasViewport noLayout;
    noLayout.zoom(2);
    EXPECT_EQ(noLayout, AnnotationCanvasViewport{});
    EXPECT_EQ(noLayout.zoomPercent(), 100);
}

TEST(AnnotationCanvasViewportTest, FitCentresAndMayGoBelowTheSmallestScale) {
    auto viewport = viewportAt(300);
    viewport.fit();
    EXPECT_TRUE(viewport.isFitting);
    EXPECT_DOUBLE_EQ(viewport.scale, std::min((1200 - 88) / 1000.0, (900 - 56) / 800.0));
    EXPECT_DOUBLE_EQ(viewport.origin.x(), (1200 - viewport.scale * 1000) / 2);

    auto huge = viewportAt(100, 1, {50000, 40000});
    huge.fit();
    EXPECT_LT(huge.scale, huge.minScale());
    huge.beginPinch({600, 450});
    ASSERT_TRUE(huge.pinch);
    EXPECT_DOUBLE_EQ(huge.pinch->minScale, huge.scale);
    EXPECT_DOUBLE_EQ(huge.pinch->maxScale, 10);
}

TEST(AnnotationCanvasViewportTest, ZoomKeepsThePointUnderTheAnchor) {
    auto viewport = viewportAt(100, 1, {4000, 3000});
    viewport.origin = {-1000, -800};
    const QPointF anchor(300, 200);
    const QPointF canvasPoint = (anchor - viewport.origin) / viewport.scale;
    viewport.zoom(2, anchor);
    EXPECT_NEAR(((anchor - viewport.origin) / viewport.scale).x(), canvasPoint.x(), 1e-9);
    EXPECT_NEAR(((anchor - viewport.origin) / viewport.scale).y(), canvasPoint.y(), 1e-9);
}

TEST(AnnotationCanvasViewportTest, FitsWithTheCanvasInsetsAndTheWiderCropInsets) {
    struct Case {
        const char* name;
        QSizeF insets;
        double scale;
        QPointF origin;
    };
    for (const Case& c : {Case{"editing", {44, 28}, 0.356, {44, 122}},
                          Case{"cropping", {70, 54}, 0.33, {70, 135}}}) {
        SCOPED_TRACE(c.name);
        AnnotationCanvasViewport viewport;
        viewport.update({{2000, 1000}, {800, 600}, 2, c.insets});
        EXPECT_NEAR(viewport.scale, c.scale, 1e-12);
        EXPECT_NEAR(viewport.origin.x(), c.origin.x(), 1e-9);
        EXPECT_NEAR(viewport.origin.y(), c.origin.y(), 1e-9);
    }
    // A view narrower than its insets still gets a positive scale.
    AnnotationCanvasViewport tiny;
    tiny.update({{2000, 1000}, {60, 40}, 1, {44, 28}});
    EXPECT_GT(tiny.scale, 0);
}

TEST(AnnotationCanvasViewportTest, ZoomsOutNoFurtherFromAFitBelowTheSmallestScale) {
    AnnotationCanvasViewport viewport;
    viewport.update({{50000, 40000}, {800, 600}, 1, {44, 28}});
    const double fitted = viewport.scale;
    ASSERT_LT(fitted, viewport.minScale());
    viewport.zoom(fitted * 0.5);
    EXPECT_EQ(viewport.scale, fitted);
    viewport.zoom(fitted * 2);
    EXPECT_DOUBLE_EQ(viewport.scale, fitted * 2);
}

TEST(AnnotationCanvasViewportTest, ANonFiniteAnchorZoomsAboutTheCentre) {
    auto viewport = viewportAt(100, 1, {4000, 3000});
    viewport.origin = {-1000, -800};
    const QPointF centre(600, 450);
    const QPointF canvasPoint = (centre - viewport.origin) / viewport.scale;
    viewport.zoom(2, QPointF(std::numeric_limits<double>::quiet_NaN(), 10));
    const QPointF after = (centre - viewport.origin) / viewport.scale;
    EXPECT_NEAR(after.x(), canvasPoint.x(), 1e-9);
    EXPECT_NEAR(after.y(), canvasPoint.y(), 1e-9);
}

TEST(AnnotationCanvasViewportTest, PanStaysCentredOrCovering) {
    auto viewport = viewportAt(300);  // 3000 × 2400 in 1200 × 900: covers both ways
    viewport.origin = {-100, -100};
    viewport.pan(500, -5000);
    EXPECT_EQ(viewport.origin, QPointF(0, 900 - 2400));
    EXPECT_FALSE(viewport.isFitting);

    auto wide = viewportAt(100, 1, {3000, 400});  // narrower than the view vertically
    wide.origin = {-100, 250};
    wide.pan(-50, 80);
    EXPECT_EQ(wide.origin, QPointF(-150, 250));

    const AnnotationCanvasViewport before = wide;
    wide.pan(std::numeric_limits<double>::infinity(), 0);
    wide.pan(0, 0);
    EXPECT_EQ(wide, before);
    wide.beginPinch({600, 450});
    const AnnotationCanvasViewport pinching = wide;
    wide.pan(10, 10);
    EXPECT_EQ(wide, pinching);
}

TEST(AnnotationCanvasViewportTest, PinchingOutAndBackReturnsToTheStart) {
    auto viewport = viewportAt(100, 1, {4000, 3000});
    viewport.origin = {-1000, -800};
    const AnnotationCanvasViewport start = viewport;
    viewport.beginPinch({300, 200});
    for (double m : {0.2, 0.5, 0.1, 0.0}) viewport.updatePinch(pinchFactor(m));
    EXPECT_NEAR(viewport.scale, start.scale, 1e-12);
    EXPECT_NEAR(viewport.origin.x(), start.origin.x(), 1e-9);
    EXPECT_NEAR(viewport.origin.y(), start.origin.y(), 1e-9);

    viewport.updatePinch(pinchFactor(-1));  // half size
    EXPECT_NEAR(viewport.scale, start.scale / 2, 1e-12);
    const AnnotationCanvasViewport before = viewport;
    viewport.updatePinch(pinchFactor(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(viewport, before);
}

TEST(AnnotationCanvasViewportTest, OneWheelNotchZoomsByAboutATenth) {
    EXPECT_NEAR(wheelZoomFactor(40), 1.10517, 1e-5);
    auto viewport = viewportAt(100);
    viewport.zoom(viewport.scale * wheelZoomFactor(40), QPointF(500, 400));
    EXPECT_NEAR(viewport.scale, 1.10517, 1e-5);
}

}  // namespace
}  // namespace annotation
