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
constexpr double kCameraLogZoomFloor = 0.01;
constexpr double kSamplesPerSecond = 240;

double clamp01(double x) { return std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0); }
double cameraLerp(double a, double b, double p) { return a + (b - a) * p; }
double logZoom(double zoom) { return std::log(std::max(kCameraLogZoomFloor, zoom)); }

bool hasCanvas(const MotionLayout& layout) {
    return layout.canvasSize.width() > 0 && layout.canvasSize.height() > 0;
}

// Where a canvas point lands under the camera's angles and zoom, without its pan: the forward
// mapping of the look's projection of the image frame. The canvas plane maps by the same
// perspective as the frame's own points, so one point is projected directly rather than
// through the homography of the whole plane (five projected points instead of eight, no
// solve): the camera path maps thousands of points a frame.
QPointF mappedPoint(QPointF p, const Camera& camera, const MotionLayout& layout) {
    using annotation::AnnotationCameraProjection;
    const QRectF plane(QPointF(0, 0), layout.canvasSize);
    const QRectF& subject = layout.imageFrame;
    if (camera.projectionVersion <= 1) {
        Camera unpanned = camera;
        unpanned.panX = 0;
        unpanned.panY = 0;
        return AnnotationCameraProjection::make(unpanned, plane, subject, layout.canvasSize)
            .forward.map(p);
    }
    if (!(plane.width() > 0) || !(plane.height() > 0) || !(subject.width() > 0) ||
        !(subject.height() > 0)) {
        return p;
    }
    const double zoom = camera.zoom > 0.4 ? std::min(camera.zoom, 2.5) : 0.4;
    const QPointF c = subject.center();
    QPointF mean;
    for (const QPointF corner :
         {subject.topLeft(), subject.topRight(), subject.bottomRight(), subject.bottomLeft()}) {
        mean += AnnotationCameraProjection::projectedPoint(corner, c, subject, camera) / 4.0;
    }
    const QPointF offset =
        std::isfinite(mean.x()) && std::isfinite(mean.y()) ? -zoom * (mean - c) : QPointF();
    return c + zoom * (AnnotationCameraProjection::projectedPoint(p, c, subject, camera) - c) +
           offset;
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

}  // namespace

MotionLayout MotionLayout::make(const annotation::AnnotationBackgroundSettings& settings,
                                QSizeF imageSize) {
    annotation::AnnotationBackgroundSettings laidOut = settings;
    laidOut.camera.zoom = 0.999;
    const auto metrics = laidOut.metrics(imageSize);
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
    const QPointF mapped = mappedPoint(unitPointOn(frame, held), c, layout);
    const double strength = 2 * (zoom - 1) <= 0 ? 0 : std::min(1.0, 2 * (zoom - 1));
    c.panX = strength * (canvas.width() / 2 - mapped.x()) / canvas.width();
    c.panY = strength * (canvas.height() / 2 - mapped.y()) / canvas.height();
    return c;
}

QPointF projectedPoint(QPointF point, const Camera& camera, const MotionLayout& layout) {
    const QPointF mapped = mappedPoint(point, camera, layout);
    return mapped + QPointF(layout.canvasSize.width() * camera.panX,
                            layout.canvasSize.height() * camera.panY);
}

Camera shotCamera(const MotionShot& shot, double drift, const MotionLayout& layout) {
    const Camera preset = annotation::camera(shot.angle);
    double z = std::max(kMinZoom, shot.zoom * preset.zoom);
    if (drift > 0) z *= 1 + kDriftZoomGain * std::min(1.0, drift);
    return aimedCamera(shot.focus, z, preset, layout);
}

MotionCameraPath::MotionCameraPath(const MotionPlan& plan, const MotionLayout& layout)
    : m_plan(plan), m_layout(layout) {
    for (const MotionShot& shot : plan.shots) m_holds.push_back(plan.holdDuration(shot));
    m_move = plan.moveDuration();
    m_intro = plan.introDuration();
    m_opening = plan.openingDuration();
    m_shots = plan.shotsDuration();
    m_cameraDuration = plan.cameraDuration();
    m_total = plan.totalDuration();
    m_sigma = smoothingSigma(plan);
    for (std::size_t i = 0; i + 1 < plan.shots.size(); ++i) {
        const MotionShot& fromShot = plan.shots[i];
        const MotionShot& toShot = plan.shots[i + 1];
        Move move;
        move.from = shotCamera(fromShot, drifting(plan, fromShot) ? 1 : 0, layout);
        move.to = shotCamera(toShot, 0, layout);
        move.target = unitPointOn(layout.imageFrame, toShot.focus);
        move.fromTarget = projectedPoint(move.target, move.from, layout);
        move.toTarget = projectedPoint(move.target, move.to, layout);
        if (std::min(fromShot.zoom, toShot.zoom) > 1.15) {
            const double distance =
                std::hypot(toShot.focus.x - fromShot.focus.x, toShot.focus.y - fromShot.focus.y) -
                0.28;
            if (distance >= 0) move.dip = std::min(0.28, 0.9 * distance);
        }
        m_moves.push_back(move);
    }
}

Camera MotionCameraPath::moveCamera(std::size_t index, double progress) const {
    const Move& move = m_moves[index];
    const Camera& from = move.from;
    const Camera& to = move.to;
    const double l = clamp01(progress);
    const double K = smootherstep(l);
    const double e = m_plan.feel == MotionFeel::snappy ? snappyEase(l) : K;

    Camera c;
    const double h = logZoom(from.zoom);
    const double sine = std::sin(std::numbers::pi * K);
    c.zoom = std::clamp(std::exp(h + (logZoom(to.zoom) - h) * e) * (1 - move.dip * sine * sine),
                        kMinZoom, kMaxZoom);
    c.tiltXDegrees = cameraLerp(from.tiltXDegrees, to.tiltXDegrees, e);
    c.tiltYDegrees = cameraLerp(from.tiltYDegrees, to.tiltYDegrees, e);
    c.rotationXDegrees = cameraLerp(from.rotationXDegrees, to.rotationXDegrees, e);
    c.rotationYDegrees = cameraLerp(from.rotationYDegrees, to.rotationYDegrees, e);
    c.rollDegrees = cameraLerp(from.rollDegrees, to.rollDegrees, e);
    c.fieldOfViewDegrees = cameraLerp(from.fieldOfViewDegrees, to.fieldOfViewDegrees, K);
    c.projectionVersion = from.projectionVersion;
    const double linearX = cameraLerp(from.panX, to.panX, K);
    const double linearY = cameraLerp(from.panY, to.panY, K);
    c.panX = linearX;
    c.panY = linearY;
    if (hasCanvas(m_layout)) {
        // The next shot's focus travels on a straight line on screen.
        c.panX = 0;
        c.panY = 0;
        const QPointF m = projectedPoint(move.target, c, m_layout);
        const QPointF wanted = move.fromTarget + K * (move.toTarget - move.fromTarget) - m;
        const double panX = wanted.x() / m_layout.canvasSize.width();
        const double panY = wanted.y() / m_layout.canvasSize.height();
        const bool finite = std::isfinite(panX) && std::isfinite(panY);
        c.panX = finite ? panX : linearX;
        c.panY = finite ? panY : linearY;
    }
    return c;
}

std::optional<Camera> MotionCameraPath::sequenceCamera(double u) const {
    double start = 0;
    for (std::size_t i = 0; i < m_plan.shots.size(); ++i) {
        const MotionShot& shot = m_plan.shots[i];
        const double hold = m_holds[i];
        if (start + hold > u || i + 1 == m_plan.shots.size()) {
            const double drift = drifting(m_plan, shot) ? (u - start) / hold : 0;
            return shotCamera(shot, drift, m_layout);
        }
        if (start + hold + m_move > u) return moveCamera(i, (u - start - hold) / m_move);
        start += hold + m_move;
    }
    return std::nullopt;
}

std::optional<Camera> MotionCameraPath::rawCamera(double t) const {
    if (m_plan.shots.empty()) return std::nullopt;
    const double t1 = std::max(0.0, t - m_intro);
    const double t2 = std::min(m_cameraDuration, t1);
    const double g = m_opening;
    if (g > t2) {
        const Camera first = shotCamera(m_plan.shots.front(), 0, m_layout);
        const double x = clamp01(t2 / g);
        return blendedCamera(startCamera(m_plan.opening, first), first, 1 - std::pow(1 - x, 3));
    }
    const double endingStart = g + m_shots;
    if (m_plan.ending != MotionEnding::none && t2 > endingStart) {
        const MotionShot& shot = m_plan.shots.back();
        const Camera last = shotCamera(shot, drifting(m_plan, shot) ? 1 : 0, m_layout);
        const double x = clamp01(t2 - endingStart);
        return blendedCamera(last, endCamera(m_plan.ending, last), x * x * x);
    }
    return sequenceCamera(t2 - g);
}

std::optional<Camera> MotionCameraPath::camera(double t) const {
    if (m_sigma <= 0.001) return rawCamera(t);
    const int n = std::max(1, int(std::ceil(3 * m_sigma * kSamplesPerSecond)));
    double weights = 0;
    Camera sum;
    sum.fieldOfViewDegrees = 0;
    sum.zoom = 0;  // the sum of log zooms
    for (int i = -n; i <= n; ++i) {
        const double w = 3.0 * i / n;
        const double s = std::min(m_total, std::max(0.0, t + m_sigma * w));
        const double weight = std::exp(-w * w / 2);
        const auto c = rawCamera(s);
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

bool MotionCameraPath::isCameraMoving(double t) const {
    const auto a = camera(t);
    const auto b = camera(t + 1.0 / 60);
    if (!a || !b) return false;
    return std::hypot(b->panX - a->panX, b->panY - a->panY) > 0.0015 ||
           std::abs(logZoom(a->zoom) - logZoom(b->zoom)) > 0.004 ||
           std::max(std::abs(b->rotationXDegrees - a->rotationXDegrees),
                    std::abs(b->rotationYDegrees - a->rotationYDegrees)) > 0.25;
}

std::optional<Camera> sequenceCamera(const MotionPlan& plan, double u, const MotionLayout& layout) {
    return MotionCameraPath(plan, layout).sequenceCamera(u);
}

std::optional<Camera> rawCamera(const MotionPlan& plan, double t, const MotionLayout& layout) {
    return MotionCameraPath(plan, layout).rawCamera(t);
}

std::optional<Camera> camera(const MotionPlan& plan, double t, const MotionLayout& layout) {
    return MotionCameraPath(plan, layout).camera(t);
}

bool isCameraMoving(const MotionPlan& plan, double t, const MotionLayout& layout) {
    return MotionCameraPath(plan, layout).isCameraMoving(t);
}

int smoothingSampleCount(const MotionPlan& plan) {
    const double sigma = smoothingSigma(plan);
    if (sigma <= 0.001) return 1;
    return 2 * std::max(1, int(std::ceil(3 * sigma * kSamplesPerSecond))) + 1;
}

}  // namespace motion
