#include "annotation/editor/look/AnnotationProgressiveBlurGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace annotation {

namespace {

double smoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace

bool isProgressiveBlurPresent(const AnnotationProgressiveBlurSettings& settings) {
    return settings.isEnabled && settings.strength > 0.01;
}

AnnotationProgressiveBlurGeometry::AnnotationProgressiveBlurGeometry(
    const QRectF& area, const AnnotationProgressiveBlurSettings& settings, bool isFlipped)
    : extent(area) {
    const double fx = std::clamp(settings.focusPosition.x, 0.0, 1.0);
    double fy = std::clamp(settings.focusPosition.y, 0.0, 1.0);
    if (isFlipped) fy = 1 - fy;
    focus = QPointF(area.left() + area.width() * fx, area.top() + area.height() * fy);
    corners = {area.topLeft(), QPointF(area.right(), area.top()), area.bottomRight(),
               QPointF(area.left(), area.bottom())};
    const double theta = settings.directionDegrees * std::numbers::pi / 180;
    directionNormal = isFlipped ? QPointF(std::sin(theta), std::cos(theta))
                                : QPointF(-std::sin(theta), std::cos(theta));
    double farthest = 0;
    double widest = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const QPointF d = corners[i] - focus;
        directionalDistances[i] = d.x() * directionNormal.x() + d.y() * directionNormal.y();
        farthest = std::max(farthest, std::hypot(d.x(), d.y()));
        widest = std::max(widest, std::abs(directionalDistances[i]));
    }
    shortestEdge = std::min(area.width(), area.height());
    const double s = shortestEdge;
    transitionWidth = (0.1 + 0.48 * std::clamp(settings.falloff, 0.0, 1.0)) * s;
    const double f = std::clamp(settings.focusSize, 0.0, 1.0);
    radialFocusRadius = 0.04 * s + f * std::max(0.0, farthest - 0.04 * s);
    directionalFocusHalfWidth = 0.025 * s + f * std::max(0.0, widest - 0.025 * s);
    renderRadius = std::max(0.5, settings.strength * s / 1000);
}

double AnnotationProgressiveBlurGeometry::maskValue(QPointF p,
                                                    AnnotationProgressiveBlurMode mode) const {
    const QPointF d = p - focus;
    const double width = std::max(transitionWidth, 1e-9);
    if (mode == AnnotationProgressiveBlurMode::radial) {
        return std::clamp((std::hypot(d.x(), d.y()) - radialFocusRadius) / width, 0.0, 1.0);
    }
    const double along = std::abs(d.x() * directionNormal.x() + d.y() * directionNormal.y());
    return smoothStep((along - directionalFocusHalfWidth) / width);
}

}  // namespace annotation
