#include <gtest/gtest.h>

#include <cmath>

#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "motion/MotionCameraBlend.h"
#include "motion/MotionCameraPath.h"
#include "motion/MotionOverlayFrame.h"

namespace motion {
namespace {

using annotation::AnnotationCameraSettings;
using annotation::TiltPreset;

// A 1200 × 700 picture on a 1600 × 1000 canvas.
const MotionLayout kPathLayout{QSizeF(1600, 1000), QRectF(200, 150, 1200, 700)};

MotionShot pathShot(double x, double y, double zoom, TiltPreset angle, double hold = 1) {
    MotionShot shot;
    shot.focus = {x, y};
    shot.zoom = zoom;
    shot.angle = angle;
    shot.hold = hold;
    return shot;
}

void expectSameCamera(const AnnotationCameraSettings& a, const AnnotationCameraSettings& b,
                      double tolerance = 1e-9) {
    EXPECT_NEAR(a.panX, b.panX, tolerance);
    EXPECT_NEAR(a.panY, b.panY, tolerance);
    EXPECT_NEAR(a.rotationXDegrees, b.rotationXDegrees, tolerance);
    EXPECT_NEAR(a.rotationYDegrees, b.rotationYDegrees, tolerance);
    EXPECT_NEAR(a.rollDegrees, b.rollDegrees, tolerance);
    EXPECT_NEAR(a.fieldOfViewDegrees, b.fieldOfViewDegrees, tolerance);
    EXPECT_NEAR(a.zoom, b.zoom, tolerance);
}

TEST(MotionCameraPath, SnappyEaseOvershootsAndSettles) {
    double peak = 0;
    for (int i = 0; i <= 10000; ++i) peak = std::max(peak, snappyEase(i / 10000.0));
    EXPECT_LE(peak, 1.048 + 1e-12);
    EXPECT_NEAR(snappyEase(0.8), 1.048, 1e-12);  // largest at 80 %
    EXPECT_DOUBLE_EQ(snappyEase(1), 1);
    EXPECT_DOUBLE_EQ(snappyEase(3), 1);
    EXPECT_EQ(snappyEase(0), 0);
    EXPECT_EQ(snappyEase(-1), 0);
    EXPECT_NEAR(snappyEase(0.4), smootherstep(0.5), 1e-12);  // no bump before 60 %
}

// Points land where the look renderer's projection puts them, pan added.
TEST(MotionCameraPath, ProjectedPointsFollowTheLookProjection) {
    for (const TiltPreset preset : annotation::allTiltPresets()) {
        AnnotationCameraSettings c = annotation::camera(preset);
        c.zoom = 1.7;
        c.panX = 0.1;
        c.panY = -0.2;
        AnnotationCameraSettings unpanned = c;
        unpanned.panX = unpanned.panY = 0;
        const auto projection = annotation::AnnotationCameraProjection::make(
            unpanned, QRectF(0, 0, 1600, 1000), kPathLayout.imageFrame, QSizeF(1600, 1000));
        for (const QPointF p : {QPointF(200, 150), QPointF(930, 420), QPointF(1600, 1000)}) {
            const QPointF expected = projection.forward.map(p) + QPointF(160, -200);
            const QPointF shown = projectedPoint(p, c, kPathLayout);
            EXPECT_NEAR(shown.x(), expected.x(), 1e-6) << annotation::title(preset);
            EXPECT_NEAR(shown.y(), expected.y(), 1e-6) << annotation::title(preset);
        }
    }
}

TEST(MotionCameraPath, Aiming) {
    const AnnotationCameraSettings flat = annotation::camera(TiltPreset::flat);
    // At zoom 1 or below the card stays centred, whatever the focus.
    for (const double zoom : {1.0, 0.7}) {
        const auto c = aimedCamera({0.1, 0.9}, zoom, flat, kPathLayout);
        EXPECT_EQ(c.panX, 0);
        EXPECT_EQ(c.panY, 0);
    }
    // Closed in enough that the focus needn't be held, it comes to the middle of the canvas.
    const auto c = aimedCamera({0.4, 0.6}, 2.5, flat, kPathLayout);
    const QPointF focus(200 + 1200 * 0.4, 150 + 700 * 0.6);
    const QPointF shown = projectedPoint(focus, c, kPathLayout);
    EXPECT_NEAR(shown.x(), 800, 1e-6);
    EXPECT_NEAR(shown.y(), 500, 1e-6);
    EXPECT_EQ(c.zoom, 2.5);
    EXPECT_EQ(aimedCamera({0.4, 0.6}, 9, flat, kPathLayout).zoom, 2.5);
    // A picture filling the canvas: at zoom 1.25 the pan goes half-way to the focus.
    const MotionLayout filled{QSizeF(1000, 1000), QRectF(0, 0, 1000, 1000)};
    const auto half = aimedCamera({0.6, 0.5}, 1.25, flat, filled);
    const QPointF unpanned = projectedPoint(QPointF(600, 500), {.zoom = 1.25}, filled);
    EXPECT_NEAR(half.panX * 1000, (500 - unpanned.x()) / 2, 1e-6);
    EXPECT_NE(half.panX, 0);

    // A corner at zoom 2.5 is pulled in so the window stays on the picture: the half extents
    // are 1600 / (2 × 1200 × 2.5) and 1000 / (2 × 700 × 2.5).
    const auto corner = aimedCamera({0, 0}, 2.5, flat, kPathLayout);
    expectSameCamera(corner, aimedCamera({1600 / 6000.0, 1000 / 3500.0}, 2.5, flat, kPathLayout));
    // The canvas corner then shows the picture's own corner.
    const QPointF topLeft = projectedPoint(QPointF(200, 150), corner, kPathLayout);
    EXPECT_NEAR(topLeft.x(), 0, 1e-6);
    EXPECT_NEAR(topLeft.y(), 0, 1e-6);
    // A tilted base widens the margin, by at most a fifth.
    AnnotationCameraSettings tilted = flat;
    tilted.rotationYDegrees = 40;
    const auto held = aimedCamera({0, 0}, 2.5, tilted, kPathLayout);
    expectSameCamera(
        held, aimedCamera({1.2 * 1600 / 6000.0, 1.2 * 1000 / 3500.0}, 2.5, tilted, kPathLayout));
    // Without a canvas there is no pan.
    const auto none = aimedCamera({0, 0}, 2, flat, MotionLayout{});
    EXPECT_EQ(none.panX, 0);
    EXPECT_EQ(none.zoom, 2);
}

TEST(MotionCameraPath, HoldingAShotDrifts) {
    MotionPlan plan;
    plan.opening = MotionOpening::none;
    plan.shots = {pathShot(0.5, 0.5, 1.0, TiltPreset::left, 2)};
    const double presetZoom = annotation::camera(TiltPreset::left).zoom;
    EXPECT_NEAR(sequenceCamera(plan, 0, kPathLayout)->zoom, presetZoom, 1e-12);
    EXPECT_NEAR(sequenceCamera(plan, 1, kPathLayout)->zoom, presetZoom * 1.0175, 1e-12);
    EXPECT_NEAR(sequenceCamera(plan, 2, kPathLayout)->zoom, presetZoom * 1.035, 1e-12);
    EXPECT_NEAR(sequenceCamera(plan, 50, kPathLayout)->zoom, presetZoom * 1.035, 1e-12);
    plan.shots[0].holdsStill = true;
    EXPECT_NEAR(sequenceCamera(plan, 2, kPathLayout)->zoom, presetZoom, 1e-12);
    plan.shots.clear();
    EXPECT_FALSE(sequenceCamera(plan, 0, kPathLayout));
    EXPECT_FALSE(rawCamera(plan, 0, kPathLayout));
    EXPECT_FALSE(camera(plan, 0, kPathLayout));
    EXPECT_FALSE(isCameraMoving(plan, 0, kPathLayout));
}

TEST(MotionCameraPath, MovesBetweenShots) {
    MotionPlan plan;
    plan.drifts = false;
    plan.opening = MotionOpening::none;
    plan.shots = {pathShot(0.2, 0.5, 2, TiltPreset::flat), pathShot(0.8, 0.5, 2, TiltPreset::flat),
                  pathShot(0.5, 0.4, 1.4, TiltPreset::right)};
    const auto first = shotCamera(plan.shots[0], 0, kPathLayout);
    const auto second = shotCamera(plan.shots[1], 0, kPathLayout);
    // The move starts on the first shot and ends on the second.
    expectSameCamera(*sequenceCamera(plan, 1, kPathLayout), first);
    expectSameCamera(*sequenceCamera(plan, 2 - 1e-9, kPathLayout), second, 1e-6);
    // Two close-ups 0.6 apart: the zoom dips by 28 % half-way (0.9 × 0.32, held to 0.28).
    EXPECT_NEAR(sequenceCamera(plan, 1.5, kPathLayout)->zoom, 2 * 0.72, 1e-9);
    // The next shot's focus travels on a straight line on screen.
    const QPointF target(200 + 1200 * 0.8, 150 + 700 * 0.5);
    const QPointF a = projectedPoint(target, first, kPathLayout);
    const QPointF b = projectedPoint(target, second, kPathLayout);
    const QPointF mid =
        projectedPoint(target, *sequenceCamera(plan, 1.5, kPathLayout), kPathLayout);
    EXPECT_NEAR(mid.x(), (a.x() + b.x()) / 2, 1e-6);
    EXPECT_NEAR(mid.y(), (a.y() + b.y()) / 2, 1e-6);

    // A snappy move arrives at 80 % and overshoots in zoom and angles, never in pan.
    plan.feel = MotionFeel::snappy;
    const auto third = shotCamera(plan.shots[2], 0, kPathLayout);
    const auto arrived = *sequenceCamera(plan, 3 + 0.8, kPathLayout);
    EXPECT_NEAR(
        arrived.rotationYDegrees,
        second.rotationYDegrees + 1.048 * (third.rotationYDegrees - second.rotationYDegrees), 1e-9);
    EXPECT_LT(arrived.zoom, third.zoom);  // beyond the target's wider zoom
    expectSameCamera(*sequenceCamera(plan, 4 - 1e-9, kPathLayout), third, 1e-6);
}

TEST(MotionCameraPath, OpeningAndEnding) {
    MotionPlan plan = MotionPlan::standard();
    plan.intro.isOn = true;
    plan.intro.title = "Hello";
    plan.ending = MotionEnding::fall;
    const auto first = shotCamera(plan.shots[0], 0, kPathLayout);
    const auto start = startCamera(MotionOpening::rise, first);
    // Through the intro card the camera rests on the opening's start picture.
    expectSameCamera(*rawCamera(plan, 0, kPathLayout), start);
    expectSameCamera(*rawCamera(plan, 2.4, kPathLayout), start);
    expectSameCamera(*rawCamera(plan, 2.4 + 1.1, kPathLayout), first, 1e-9);
    // Ending on the fallen camera, which stays through the rest of the film.
    const auto last = shotCamera(plan.shots.back(), 1, kPathLayout);
    const auto fallen = endCamera(MotionEnding::fall, last);
    expectSameCamera(*rawCamera(plan, plan.totalDuration(), kPathLayout), fallen, 1e-9);
    expectSameCamera(*rawCamera(plan, plan.totalDuration() + 5, kPathLayout), fallen, 1e-9);
    const double endingStart = 2.4 + plan.cameraDuration() - 1;
    expectSameCamera(*rawCamera(plan, endingStart + 0.5, kPathLayout),
                     blendedCamera(last, fallen, 0.125), 1e-9);
}

TEST(MotionCameraPath, SmoothingAndMotion) {
    MotionPlan plan = MotionPlan::standard();
    EXPECT_EQ(smoothingSampleCount(plan), 131);
    plan.feel = MotionFeel::snappy;
    plan.pace = MotionPace::quick;
    EXPECT_EQ(smoothingSampleCount(plan), 2 * 26 + 1);

    plan = MotionPlan::standard();
    plan.drifts = false;
    // Mid-hold of a still shot: the smoothed camera is the shot's own, and nothing moves.
    const auto held = shotCamera(plan.shots[1], 0, kPathLayout);
    expectSameCamera(*camera(plan, 3.8, kPathLayout), held, 1e-9);
    EXPECT_FALSE(isCameraMoving(plan, 3.8, kPathLayout));
    // Mid-move and mid-opening it does.
    EXPECT_TRUE(isCameraMoving(plan, 2.6, kPathLayout));
    EXPECT_TRUE(isCameraMoving(plan, 0.3, kPathLayout));
    // Smoothing takes the edge off a move's start: a little under way already at its start.
    const auto atStart = *camera(plan, 4.5, kPathLayout);
    EXPECT_NE(atStart.zoom, held.zoom);
}

}  // namespace
}  // namespace motion
