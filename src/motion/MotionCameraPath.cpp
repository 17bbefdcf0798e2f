#include "motion/MotionCameraPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "motion/MotionCameraBlend.h"
#include "motion/MotionOverlayFrame.h"

namespace motion {

namespace {

using annotation::AnnotationCameraSettings;
using Camera = AnnotationCameraSettings;

constexpr double kMinZoom = 0.4;
constexpr double kMaxZoom = 2.5;
constexpr double kDriftZoomGain = 0.035;
constexpr double kLogZoomFloor = 0.01;
constexpr double kSamplesPerSecond = 240;

double clamp01(double x) { return std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0); }
double lerp(double a, double b, double p) { return a + (b - a) * p; }
double logZoom(double zoom) { return std::log(std::max(kLogZoomFloor, zoom)); }

bool hasCanvas(const MotionLayout& layout) {
    return layout.canvasSize.width() > 0 && layout.canvasSize.height() > 0;
}

// The projection of the image frame under the camera's angles and zoom, without its pan.
annotation::AnnotationCameraProjection projection(const Camera& camera,
                                                  const MotionLayout& layout) {
    Camera unpanned = camera;
    unpanned.panX = 0;
    unpanned.panY = 0;
    return annotation::AnnotationCameraProjection::make(
        unpanned, QRectF(QPointF(0, 0), layout.canvasSize), layout.imageFrame, layout.canvasSize);
}

QPointF unitPointOn(const QRectF& frame, annotation::UnitPoint p) {
    return {frame.left() + frame.width() * p.x, frame.top() + frame.height() * p.y};
}

bool drifting(const MotionPlan& plan, const MotionShot& shot) {
    return plan.drifts && !shot.holdsStill;
}

// The spread of the Gaussian that smooths the camera path, in seconds.
double smoothingSigma(const MotionPlan& plan) {
    return plan.moveDuration() * (plan.feel == MotionFeel::snappy ? 0.05 : 0.09);
}

// The move from shot `from` to shot `to` at `progress` of it (0…1 before easing).
Camera moveCamera(const MotionPlan& plan, const MotionShot& fromShot, const MotionShot& toShot,
                  double progress, const MotionLayout& layout) {
    const Camera from = shotCamera(fromShot, drifting(plan, fromShot) ? 1 : 0, layout);
    const Camera to = shotCamera(toShot, 0, layout);
    const double l = clamp01(progress);
    const double K = smootherstep(l);
    const double e = plan.feel == MotionFeel::snappy ? snappyEase(l) : K;

    // Between two close-ups far apart, pull back half-way.
    double dip = 0;
    if (std::min(fromShot.zoom, toShot.zoom) > 1.15) {
        const double distance =
            std::hypot(toShot.focus.x - fromShot.focus.x, toShot.focus.y - fromShot.focus.y) - 0.28;
        if (distance >= 0) dip = std::min(0.28, 0.9 * distance);
    }
    Camera c;
    const double h = logZoom(from.zoom);
    const double sine = std::sin(std::numbers::pi * K);
    c.zoom = std::clamp(std::exp(h + (logZoom(to.zoom) - h) * e) * (1 - dip * sine * sine),
                        kMinZoom, kMaxZoom);
    c.tiltXDegrees = lerp(from.tiltXDegrees, to.tiltXDegrees, e);
    c.tiltYDegrees = lerp(from.tiltYDegrees, to.tiltYDegrees, e);
    c.rotationXDegrees = lerp(from.rotationXDegrees, to.rotationXDegrees, e);
    c.rotationYDegrees = lerp(from.rotationYDegrees, to.rotationYDegrees, e);
    c.rollDegrees = lerp(from.rollDegrees, to.rollDegrees, e);
    c.fieldOfViewDegrees = lerp(from.fieldOfViewDegrees, to.fieldOfViewDegrees, K);
    c.projectionVersion = from.projectionVersion;
    const double linearX = lerp(from.panX, to.panX, K);
    const double linearY = lerp(from.panY, to.panY, K);
    c.panX = linearX;
    c.panY = linearY;
    if (hasCanvas(layout)) {
        // The next shot's focus travels on a straight line on screen.
        const QPointF target = unitPointOn(layout.imageFrame, toShot.focus);
        const QPointF a = projectedPoint(target, from, layout);
        const QPointF b = projectedPoint(target, to, layout);
        c.panX = 0;
        c.panY = 0;
        const QPointF m = projectedPoint(target, c, layout);
        const QPointF wanted = a + K * (b - a) - m;
        const double panX = wanted.x() / layout.canvasSize.width();
        const double panY = wanted.y() / layout.canvasSize.height();
        const bool finite = std::isfinite(panX) && std::isfinite(panY);
        c.panX = finite ? panX : linearX;
        c.panY = finite ? panY : linearY;
    }
    return c;
}

}  // namespace

MotionLayout MotionLayout::make(const annotation::AnnotationBackgroundSettings& settings,
                                QSizeF imageSize) {
    annotation::AnnotationBackgroundSettings laidOut = settings;
    laidOut.camera.zoom = 0.999;
    const auto metrics = annotation::AnnotationBackgroundMetrics::make(laidOut, imageSize);
    return {metrics.canvasSize, metrics.imageRect};
}

double snappyEase(double x) {
    if (!(x > 0)) return 0;
    const double b = std::clamp(1.25 * x, 0.0, 1.0);
    const double bump = x > 0.6 ? std::sin(std::numbers::pi * (x - 0.6) / 0.4) : 0;
    return smootherstep(b) + 0.048 * bump * bump;
}

Camera aimedCamera(annotation::UnitPoint focus, double zoom, const Camera& base,
                   const MotionLayout& layout) {
    const double zc = std::min(kMaxZoom, std::max(kMinZoom, zoom));
    Camera c = base;
    c.panX = 0;
    c.panY = 0;
    c.zoom = zc;
    c.projectionVersion = 2;
    const QSizeF canvas = layout.canvasSize;
    const QRectF frame = layout.imageFrame;
    if (!hasCanvas(layout) || !(frame.width() > 0) || !(frame.height() > 0)) return c;

    const double margin =
        1 + std::min(0.2, (std::abs(base.rotationXDegrees) + std::abs(base.rotationYDegrees) +
                           std::abs(base.rollDegrees)) /
                              100);
    const double halfX = std::min(canvas.width() * margin / (2 * frame.width() * zc), 0.5);
    const double halfY = std::min(canvas.height() * margin / (2 * frame.height() * zc), 0.5);
    const annotation::UnitPoint held{std::min(std::max(focus.x, halfX), 1 - halfX),
                                     std::min(std::max(focus.y, halfY), 1 - halfY)};
    const QPointF mapped = projection(c, layout).forward.map(unitPointOn(frame, held));
    const double strength = 2 * (zoom - 1) <= 0 ? 0 : std::min(1.0, 2 * (zoom - 1));
    c.panX = strength * (canvas.width() / 2 - mapped.x()) / canvas.width();
    c.panY = strength * (canvas.height() / 2 - mapped.y()) / canvas.height();
    return c;
}

QPointF projectedPoint(QPointF point, const Camera& camera, const MotionLayout& layout) {
    const QPointF mapped = projection(camera, layout).forward.map(point);
    return mapped + QPointF(layout.canvasSize.width() * camera.panX,
                            layout.canvasSize.height() * camera.panY);
}

Camera shotCamera(const MotionShot& shot, double drift, const MotionLayout& layout) {
    const Camera preset = annotation::camera(shot.angle);
    double z = std::max(kMinZoom, shot.zoom * preset.zoom);
    if (drift > 0) z *= 1 + kDriftZoomGain * std::min(1.0, drift);
    return aimedCamera(shot.focus, z, preset, layout);
}

std::optional<Camera> sequenceCamera(const MotionPlan& plan, double u, const MotionLayout& layout) {
    const double move = plan.moveDuration();
    double start = 0;
    for (std::size_t i = 0; i < plan.shots.size(); ++i) {
        const MotionShot& shot = plan.shots[i];
        const double hold = plan.holdDuration(shot);
        if (start + hold > u || i + 1 == plan.shots.size()) {
            const double drift = drifting(plan, shot) ? (u - start) / hold : 0;
            return shotCamera(shot, drift, layout);
        }
        if (start + hold + move > u) {
            return moveCamera(plan, shot, plan.shots[i + 1], (u - start - hold) / move, layout);
        }
        start += hold + move;
    }
    return std::nullopt;
}

std::optional<Camera> rawCamera(const MotionPlan& plan, double t, const MotionLayout& layout) {
    if (plan.shots.empty()) return std::nullopt;
    const double t1 = std::max(0.0, t - plan.introDuration());
    const double t2 = std::min(plan.cameraDuration(), t1);
    const double g = plan.openingDuration();
    if (g > t2) {
        const Camera first = shotCamera(plan.shots.front(), 0, layout);
        const double x = clamp01(t2 / g);
        return blendedCamera(startCamera(plan.opening, first), first, 1 - std::pow(1 - x, 3));
    }
    const double endingStart = g + plan.shotsDuration();
    if (plan.ending != MotionEnding::none && t2 > endingStart) {
        const MotionShot& shot = plan.shots.back();
        const Camera last = shotCamera(shot, drifting(plan, shot) ? 1 : 0, layout);
        const double x = clamp01(t2 - endingStart);
        return blendedCamera(last, endCamera(plan.ending, last), x * x * x);
    }
    return sequenceCamera(plan, t2 - g, layout);
}

int smoothingSampleCount(const MotionPlan& plan) {
    const double sigma = smoothingSigma(plan);
    if (sigma <= 0.001) return 1;
    return 2 * std::max(1, int(std::ceil(3 * sigma * kSamplesPerSecond))) + 1;
}

std::optional<Camera> camera(const MotionPlan& plan, double t, const MotionLayout& layout) {
    const double sigma = smoothingSigma(plan);
    if (sigma <= 0.001) return rawCamera(plan, t, layout);
    const int n = std::max(1, int(std::ceil(3 * sigma * kSamplesPerSecond)));
    const double total = plan.totalDuration();
    double weights = 0;
    Camera sum;
    sum.fieldOfViewDegrees = 0;
    sum.zoom = 0;  // the sum of log zooms
    for (int i = -n; i <= n; ++i) {
        const double w = 3.0 * i / n;
        const double s = std::min(total, std::max(0.0, t + sigma * w));
        const double weight = std::exp(-w * w / 2);
        const auto c = rawCamera(plan, s, layout);
        if (!c) return std::nullopt;
        sum.panX += weight * c->panX;
        sum.panY += weight * c->panY;
        sum.tiltXDegrees += weight * c->tiltXDegrees;
        sum.tiltYDegrees += weight * c->tiltYDegrees;
        sum.rotationXDegrees += weight * c->rotationXDegrees;
        sum.rotationYDegrees += weight * c->rotationYDegrees;
        sum.rollDegrees += weight * c->rollDegrees;
        sum.fieldOfViewDegrees += weight * c->fieldOfViewDegrees;
        sum.zoom += weight * logZoom(c->zoom);
        weights += weight;
    }
    Camera mean;
    mean.panX = sum.panX / weights;
    mean.panY = sum.panY / weights;
    mean.tiltXDegrees = sum.tiltXDegrees / weights;
    mean.tiltYDegrees = sum.tiltYDegrees / weights;
    mean.rotationXDegrees = sum.rotationXDegrees / weights;
    mean.rotationYDegrees = sum.rotationYDegrees / weights;
    mean.rollDegrees = sum.rollDegrees / weights;
    mean.fieldOfViewDegrees = sum.fieldOfViewDegrees / weights;
    mean.zoom = std::exp(sum.zoom / weights);
    mean.projectionVersion = 2;
    return mean;
}

bool isCameraMoving(const MotionPlan& plan, double t, const MotionLayout& layout) {
    const auto a = camera(plan, t, layout);
    const auto b = camera(plan, t + 1.0 / 60, layout);
    if (!a || !b) return false;
    return std::hypot(b->panX - a->panX, b->panY - a->panY) > 0.0015 ||
           std::abs(logZoom(a->zoom) - logZoom(b->zoom)) > 0.004 ||
           std::max(std::abs(b->rotationXDegrees - a->rotationXDegrees),
                    std::abs(b->rotationYDegrees - a->rotationYDegrees)) > 0.25;
}

}  // namespace motion
