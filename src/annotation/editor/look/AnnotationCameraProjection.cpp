#include "annotation/editor/look/AnnotationCameraProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace annotation {

namespace {

constexpr double kEpsilon = 1e-6;
constexpr double kDegrees = std::numbers::pi / 180.0;

double halfFieldOfView(const AnnotationCameraSettings& camera) {
    if (camera.fieldOfViewDegrees <= 18) return 0.15707963267948966;
    return std::min(camera.fieldOfViewDegrees, 80.0) * kDegrees * 0.5;
}

double cameraDistance(const AnnotationCameraSettings& camera, const QRectF& subject) {
    return (0.5 / std::max(std::tan(halfFieldOfView(camera)), 0.01) + 0.35) *
           std::max(subject.width(), subject.height());
}

QPointF rollBack(double u, double v, QPointF center, const AnnotationCameraSettings& camera) {
    const double r = camera.rollDegrees * kDegrees;
    return QPointF(u * std::cos(r) - v * std::sin(r), v * std::cos(r) + u * std::sin(r)) + center;
}

}  // namespace

QPointF AnnotationHomography::map(QPointF p) const {
    const double weight = w(p);
    if (std::abs(weight) <= kEpsilon) return p;
    return {(a * p.x() + b * p.y() + c) / weight, (d * p.x() + e * p.y() + f) / weight};
}

std::optional<AnnotationHomography> AnnotationHomography::inverted() const {
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (!(std::abs(det) > kEpsilon)) return std::nullopt;
    return AnnotationHomography{
        (e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
        (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
        (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

AnnotationCameraQuad AnnotationCameraQuad::of(const QRectF& r) {
    return {r.topLeft(), QPointF(r.right(), r.top()), r.bottomRight(),
            QPointF(r.left(), r.bottom())};
}

std::optional<AnnotationHomography> homographyMapping(const QRectF& rect,
                                                      const AnnotationCameraQuad& quad) {
    if (!(rect.width() > 0) || !(rect.height() > 0)) return std::nullopt;
    const double x0 = quad.topLeft.x(), y0 = quad.topLeft.y();
    const double x1 = quad.topRight.x(), y1 = quad.topRight.y();
    const double x2 = quad.bottomRight.x(), y2 = quad.bottomRight.y();
    const double x3 = quad.bottomLeft.x(), y3 = quad.bottomLeft.y();
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    double a, b, d, e, g = 0, h = 0;
    if (std::abs(sx) < kEpsilon && std::abs(sy) < kEpsilon) {
        a = x1 - x0;
        b = x3 - x0;
        d = y1 - y0;
        e = y3 - y0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        if (!(std::abs(det) > kEpsilon)) return std::nullopt;
        g = (sx * dy2 - sy * dx2) / det;
        h = (dx1 * sy - dy1 * sx) / det;
        a = x1 - x0 + g * x1;
        b = x3 - x0 + h * x3;
        d = y1 - y0 + g * y1;
        e = y3 - y0 + h * y3;
    }
    const double c = x0, f = y0;
    const double w = rect.width(), ht = rect.height(), mx = rect.left(), my = rect.top();
    return AnnotationHomography{a / w, b / ht, c - a * mx / w - b * my / ht,
                                d / w, e / ht, f - d * mx / w - e * my / ht,
                                g / w, h / ht, 1 - g * mx / w - h * my / ht};
}

QPointF AnnotationCameraProjection::projectedPoint(QPointF p, QPointF center, const QRectF& subject,
                                                   const AnnotationCameraSettings& camera) {
    const double dx = p.x() - center.x();
    const double dy = p.y() - center.y();
    const double rx = camera.rotationXDegrees * kDegrees;
    const double ry = camera.rotationYDegrees * kDegrees;
    const double y1 = dy * std::cos(rx);
    const double z1 = dy * std::sin(rx);
    const double x2 = dx * std::cos(ry) + z1 * std::sin(ry);
    const double z2 = z1 * std::cos(ry) - dx * std::sin(ry);
    const double tx = -camera.tiltXDegrees * kDegrees;
    const double x3 = x2 * std::cos(tx) + z2 * std::sin(tx);
    const double z3 = z2 * std::cos(tx) - x2 * std::sin(tx);
    const double ty = -camera.tiltYDegrees * kDegrees;
    const double y3 = y1 * std::cos(ty) - z3 * std::sin(ty);
    const double z4 = y1 * std::sin(ty) + z3 * std::cos(ty);
    const double distance = cameraDistance(camera, subject);
    const double depth = std::max(distance - z4, 0.12 * distance);
    const double k = distance / depth;
    return rollBack(k * x3, k * y3, center, camera);
}

QPointF AnnotationCameraProjection::legacyProjectedPoint(QPointF p, QPointF center,
                                                         const QRectF& subject,
                                                         const AnnotationCameraSettings& camera) {
    const double dx = p.x() - center.x();
    const double dy = p.y() - center.y();
    const double rx = camera.rotationXDegrees * kDegrees;
    const double ry = camera.rotationYDegrees * kDegrees;
    const double y1 = dy * std::cos(rx);
    const double z1 = dy * std::sin(rx);
    const double x2 = dx * std::cos(ry) + z1 * std::sin(ry);
    const double z2 = z1 * std::cos(ry) - dx * std::sin(ry);
    const double x3 = x2 + 0.42 * std::tan(camera.tiltYDegrees * kDegrees) * y1;
    const double y3 = y1 + 0.42 * std::tan(camera.tiltXDegrees * kDegrees) * x2;
    const double distance = cameraDistance(camera, subject);
    const double depth = std::max(distance - z2, 0.12 * distance);
    const double k = distance / depth;
    return rollBack(k * x3, k * y3, center, camera);
}

AnnotationCameraProjection AnnotationCameraProjection::make(const AnnotationCameraSettings& camera,
                                                            const QRectF& plane,
                                                            const QRectF& subject,
                                                            QSizeF reference) {
    if (!(plane.width() > 0) || !(plane.height() > 0) || !(subject.width() > 0) ||
        !(subject.height() > 0)) {
        return fromQuad(AnnotationCameraQuad::of(plane), plane);
    }
    const bool current = camera.projectionVersion > 1;
    const auto project = current ? &projectedPoint : &legacyProjectedPoint;
    const double zoom = camera.zoom > 0.4 ? std::min(camera.zoom, 2.5) : 0.4;
    const QPointF pan(reference.width() * camera.panX, reference.height() * camera.panY);
    const QPointF c = subject.center();

    std::array<QPointF, 4> corners = AnnotationCameraQuad::of(subject).points();
    for (QPointF& corner : corners) corner = project(corner, c, subject, camera);
    double scale = zoom;
    QPointF offset = pan;
    if (current) {
        QPointF mean;
        for (const QPointF& corner : corners) mean += corner / 4.0;
        if (std::isfinite(mean.x()) && std::isfinite(mean.y())) offset = pan - zoom * (mean - c);
    } else {
        double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
        for (const QPointF& corner : corners) {
            minX = std::min(minX, corner.x());
            maxX = std::max(maxX, corner.x());
            minY = std::min(minY, corner.y());
            maxY = std::max(maxY, corner.y());
        }
        const double fit = std::min({1.0, subject.width() / std::max(1.0, maxX - minX),
                                     subject.height() / std::max(1.0, maxY - minY)});
        scale = zoom * fit;
    }
    std::array<QPointF, 4> quad = AnnotationCameraQuad::of(plane).points();
    for (QPointF& corner : quad) {
        corner = c + scale * (project(corner, c, subject, camera) - c) + offset;
    }
    return fromQuad({quad[0], quad[1], quad[2], quad[3]}, plane);
}

AnnotationCameraProjection AnnotationCameraProjection::fromQuad(const AnnotationCameraQuad& quad,
                                                                const QRectF& plane) {
    const auto forward = homographyMapping(plane, quad);
    const auto inverse = forward ? forward->inverted() : std::nullopt;
    if (!forward || !inverse) return {AnnotationCameraQuad::of(plane), {}, {}};
    return {quad, *forward, *inverse};
}

std::optional<QPointF> AnnotationCameraProjection::unproject(QPointF p) const {
    const QPointF q = inverse.map(p);
    if (!(forward.w(q) > kEpsilon)) return std::nullopt;
    return q;
}

bool AnnotationCameraProjection::isInFront(const QRectF& rect) const {
    for (const QPointF& corner : AnnotationCameraQuad::of(rect).points()) {
        if (!(forward.w(corner) > kEpsilon)) return false;
    }
    return true;
}

std::optional<QRectF> AnnotationCameraProjection::planeBounds(const QRectF& rect) const {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QPointF& corner : AnnotationCameraQuad::of(rect).points()) {
        const auto q = unproject(corner);
        if (!q) return std::nullopt;
        minX = std::min(minX, q->x());
        maxX = std::max(maxX, q->x());
        minY = std::min(minY, q->y());
        maxY = std::max(maxY, q->y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

std::array<QPointF, 4> AnnotationCameraProjection::projectedCorners(const QRectF& rect) const {
    std::array<QPointF, 4> corners = AnnotationCameraQuad::of(rect).points();
    for (QPointF& corner : corners) corner = forward.map(corner);
    return corners;
}

}  // namespace annotation
