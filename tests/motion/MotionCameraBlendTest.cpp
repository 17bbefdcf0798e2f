#include <gtest/gtest.h>

#include <cmath>

#include "motion/MotionCameraBlend.h"

namespace motion {
namespace {

using annotation::AnnotationCameraSettings;

AnnotationCameraSettings shotCamera(double zoom) {
    AnnotationCameraSettings c;
    c.panX = 0.1;
    c.panY = -0.05;
    c.rotationXDegrees = 6;
    c.rotationYDegrees = 24;
    c.rollDegrees = 2;
    c.fieldOfViewDegrees = 22;
    c.zoom = zoom;
    return c;
}

TEST(MotionOpeningEnding, StartAndEndCameras) {
    const AnnotationCameraSettings c = shotCamera(2);
    EXPECT_EQ(startCamera(MotionOpening::none, c), c);
    EXPECT_EQ(endCamera(MotionEnding::none, c), c);
    EXPECT_EQ(endCamera(MotionEnding::fade, c), c);  // only darkens

    const AnnotationCameraSettings rise = startCamera(MotionOpening::rise, c);
    EXPECT_DOUBLE_EQ(rise.panY, -0.05 + 1.05);
    EXPECT_DOUBLE_EQ(rise.rotationXDegrees, 36);
    EXPECT_DOUBLE_EQ(rise.zoom, 1.7);
    EXPECT_EQ(rise.panX, c.panX);
    EXPECT_EQ(rise.fieldOfViewDegrees, c.fieldOfViewDegrees);

    const AnnotationCameraSettings flip = startCamera(MotionOpening::flip, c);
    EXPECT_DOUBLE_EQ(flip.panX, 0.1 - 0.3);
    EXPECT_DOUBLE_EQ(flip.rotationYDegrees, 24 + 62);
    EXPECT_DOUBLE_EQ(flip.zoom, 1.6);

    const AnnotationCameraSettings zoom = startCamera(MotionOpening::zoom, c);
    EXPECT_DOUBLE_EQ(zoom.rotationYDegrees, 42);
    EXPECT_DOUBLE_EQ(zoom.rollDegrees, -8);
    EXPECT_DOUBLE_EQ(zoom.zoom, 0.84);

    const AnnotationCameraSettings fall = endCamera(MotionEnding::fall, c);
    EXPECT_DOUBLE_EQ(fall.panY, -0.05 + 1.1);
    EXPECT_DOUBLE_EQ(fall.rotationXDegrees, 6 - 26);
    EXPECT_DOUBLE_EQ(fall.zoom, 1.8);

    const AnnotationCameraSettings out = endCamera(MotionEnding::zoomOut, c);
    EXPECT_DOUBLE_EQ(out.rotationYDegrees, 10);
    EXPECT_DOUBLE_EQ(out.rollDegrees, 10);
    EXPECT_DOUBLE_EQ(out.zoom, 0.9);

    // Zooms never go below 0.4: 0.5 × 0.42 would be 0.21.
    EXPECT_DOUBLE_EQ(startCamera(MotionOpening::zoom, shotCamera(0.5)).zoom, 0.4);
    EXPECT_DOUBLE_EQ(endCamera(MotionEnding::zoomOut, shotCamera(0.5)).zoom, 0.4);
}

TEST(MotionOpeningEnding, BlendingTwoCameras) {
    AnnotationCameraSettings a = shotCamera(0.5);
    a.projectionVersion = 2;
    AnnotationCameraSettings b = shotCamera(2);
    b.panX = 0.5;
    b.rotationYDegrees = -24;
    b.fieldOfViewDegrees = 26;
    b.projectionVersion = 1;

    EXPECT_EQ(blendedCamera(a, b, 0), a);
    const AnnotationCameraSettings end = blendedCamera(a, b, 1);
    EXPECT_DOUBLE_EQ(end.zoom, 2);
    EXPECT_EQ(end.projectionVersion, 2);  // always the first camera's

    const AnnotationCameraSettings mid = blendedCamera(a, b, 0.5);
    EXPECT_DOUBLE_EQ(mid.panX, 0.3);
    EXPECT_DOUBLE_EQ(mid.rotationYDegrees, 0);
    EXPECT_DOUBLE_EQ(mid.fieldOfViewDegrees, 24);
    EXPECT_DOUBLE_EQ(mid.zoom, 1.0);  // half-way on a log scale: √(0.5 × 2)

    // A zoom of 0 or below counts as 0.01.
    a.zoom = 0;
    b.zoom = 1;
    EXPECT_NEAR(blendedCamera(a, b, 0.5).zoom, 0.1, 1e-12);
    EXPECT_NEAR(blendedCamera(a, b, 0).zoom, 0.01, 1e-12);
}

}  // namespace
}  // namespace motion
