#include "motion/MotionCameraBlend.h"

#include <algorithm>
#include <cmath>

namespace motion {

namespace {

constexpr double kZoomFloor = 0.4;
constexpr double kLogZoomFloor = 0.01;

double lerp(double a, double b, double p) { return a + (b - a) * p; }

}  // namespace

annotation::AnnotationCameraSettings startCamera(
    MotionOpening opening, const annotation::AnnotationCameraSettings& first) {
    annotation::AnnotationCameraSettings c = first;
    switch (opening) {
        case MotionOpening::none:
            break;
        case MotionOpening::rise:
            c.panY += 1.05;
            c.rotationXDegrees += 30;
            c.zoom = std::max(c.zoom * 0.85, kZoomFloor);
            break;
        case MotionOpening::zoom:
            c.rotationYDegrees += 18;
            c.rollDegrees -= 10;
            c.zoom = std::max(c.zoom * 0.42, kZoomFloor);
            break;
        case MotionOpening::flip:
            c.panX -= 0.3;
            c.rotationYDegrees += 62;
            c.zoom = std::max(c.zoom * 0.8, kZoomFloor);
            break;
    }
    return c;
}

annotation::AnnotationCameraSettings endCamera(MotionEnding ending,
                                               const annotation::AnnotationCameraSettings& last) {
    annotation::AnnotationCameraSettings c = last;
    switch (ending) {
        case MotionEnding::none:
        case MotionEnding::fade:
            break;
        case MotionEnding::fall:
            c.panY += 1.1;
            c.rotationXDegrees -= 26;
            c.zoom = std::max(c.zoom * 0.9, kZoomFloor);
            break;
        case MotionEnding::zoomOut:
            c.rotationYDegrees -= 14;
            c.rollDegrees += 8;
            c.zoom = std::max(c.zoom * 0.45, kZoomFloor);
            break;
    }
    return c;
}

annotation::AnnotationCameraSettings blendedCamera(const annotation::AnnotationCameraSettings& a,
                                                   const annotation::AnnotationCameraSettings& b,
                                                   double p) {
    annotation::AnnotationCameraSettings c;
    c.panX = lerp(a.panX, b.panX, p);
    c.panY = lerp(a.panY, b.panY, p);
    c.tiltXDegrees = lerp(a.tiltXDegrees, b.tiltXDegrees, p);
    c.tiltYDegrees = lerp(a.tiltYDegrees, b.tiltYDegrees, p);
    c.rotationXDegrees = lerp(a.rotationXDegrees, b.rotationXDegrees, p);
    c.rotationYDegrees = lerp(a.rotationYDegrees, b.rotationYDegrees, p);
    c.rollDegrees = lerp(a.rollDegrees, b.rollDegrees, p);
    c.fieldOfViewDegrees = lerp(a.fieldOfViewDegrees, b.fieldOfViewDegrees, p);
    const double la = std::log(std::max(a.zoom, kLogZoomFloor));
    const double lb = std::log(std::max(b.zoom, kLogZoomFloor));
    c.zoom = std::exp(lerp(la, lb, p));
    c.projectionVersion = a.projectionVersion;
    return c;
}

}  // namespace motion
