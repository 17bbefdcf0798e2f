#include "studio/zoom/CardAngle.h"

#include <algorithm>
#include <cmath>

namespace studio::zoom {

namespace {

annotation::AnnotationCameraProjection project(const QRectF& card, const QRectF& canvas,
                                               const annotation::AnnotationCameraSettings& camera) {
    return annotation::AnnotationCameraProjection::make(camera, card, card, canvas.size());
}

}  // namespace

CardAngle CardAngle::zoomAngle(TiltPreset preset) {
    switch (preset) {
        case TiltPreset::flat: return CardAngle{0, 0, 0, 24, true};
        case TiltPreset::left: return CardAngle{0, 20, 0, 20, true};
        case TiltPreset::right: return CardAngle{0, -20, 0, 20, true};
        case TiltPreset::back: return CardAngle{16, 0, 0, 20, true};
        case TiltPreset::float_: return CardAngle{7, -14, 1.5, 20, true};
        case TiltPreset::forward: return CardAngle{-18, 0, 0, 22, true};
        case TiltPreset::isoLeft: return CardAngle{40, 28, -12, 22, true};
        case TiltPreset::isoRight: return CardAngle{40, -28, 12, 22, true};
        case TiltPreset::hero: return CardAngle{22, 0, 0, 26, true};
    }
    return CardAngle{};
}

std::optional<CardAngle> CardAngle::besideTilt(const studio::RecordingCameraBubbleSettings& camera) {
    if (!camera.isVisible || camera.layout != studio::RecordingCameraLayout::beside || !camera.besideTilt) {
        return std::nullopt;
    }
    return CardAngle{4, camera.center.x < 0.5 ? -16.0 : 16.0, 0, 22, false};
}

annotation::AnnotationCameraProjection CardAngle::projection(const QRectF& card, const QRectF& canvas) const {
    annotation::AnnotationCameraSettings camera;
    camera.rotationXDegrees = rotationX;
    camera.rotationYDegrees = rotationY;
    camera.rollDegrees = roll;
    camera.fieldOfViewDegrees = fieldOfView;
    camera.zoom = 1;
    camera.projectionVersion = 2;
    const auto flatProjection = project(card, canvas, camera);
    const bool flat = std::abs(rotationX) < 0.02 && std::abs(rotationY) < 0.02 && std::abs(roll) < 0.02;
    if (flat || !(canvas.width() > 0) || !(canvas.height() > 0)) return flatProjection;

    const auto& q = flatProjection.quad;
    const auto points = q.points();
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const QRectF outer(QPointF(minX, minY), QPointF(maxX, maxY));
    const QRectF inner(QPointF(std::max(q.topLeft.x(), q.bottomLeft.x()), std::max(q.topLeft.y(), q.topRight.y())),
                       QPointF(std::min(q.topRight.x(), q.bottomRight.x()),
                               std::min(q.bottomLeft.y(), q.bottomRight.y())));
    if (!(outer.width() > 1 && outer.height() > 1 && inner.width() > 1 && inner.height() > 1)) return flatProjection;

    double k = 0;
    double fitScale = 0;
    if (fillsCanvas) {
        const double x = std::min(1.0, std::hypot(rotationX, rotationY) / 12);
        k = x * x * (3 - 2 * x);
        fitScale = std::max(card.width() / outer.width(), card.height() / outer.height());
    } else {
        fitScale = std::min(card.width() / outer.width(), card.height() / outer.height());
    }
    const double cover = 1.01 * std::max(canvas.width() / inner.width(), canvas.height() / inner.height());
    const double z = fitScale + (cover - fitScale) * k;

    const QPointF focus = outer.center() + k * (inner.center() - outer.center());
    const QPointF destination = card.center() + k * (canvas.center() - card.center());
    const QPointF scaledFocus = card.center() + z * (focus - card.center());
    camera.panX = (destination - scaledFocus).x() / canvas.width();
    camera.panY = (destination - scaledFocus).y() / canvas.height();
    camera.zoom = z;
    return project(card, canvas, camera);
}

}  // namespace studio::zoom
