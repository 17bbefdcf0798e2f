#include "annotation/editor/AnnotationCanvasViewport.h"

#include <gtest/gtest.h>

#include <limits>

namespace annotation {
namespace {

AnnotationCanvasViewport viewportAt(double percent, double displayScale = 1,
                                    QSizeF canvas = {1000, 800}) {
    AnnotationCanvasViewport viewport;
    viewport.updateLayout({canvas, {1200, 900}, displayScale, {44, 28}});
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

}  // namespace
}  // namespace annotation
