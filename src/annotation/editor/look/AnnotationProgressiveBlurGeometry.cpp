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
        // sqrt, not hypot: this runs for every pixel, and the distances are far from overflow.
        const double distance = std::sqrt(d.x() * d.x() + d.y() * d.y());
        return std::clamp((distance - radialFocusRadius) / width, 0.0, 1.0);
    }
    const double along = std::abs(d.x() * directionNormal.x() + d.y() * directionNormal.y());
    return smoothStep((along - directionalFocusHalfWidth) / width);
}

QGradient progressiveBlurBlendMask(const AnnotationProgressiveBlurSettings& settings, int level,
                                   int levelCount, QSizeF size) {
    const AnnotationProgressiveBlurGeometry geometry(QRectF(QPointF(0, 0), size), settings, false);
    const int n = levelCount;
    const int k = level;
    const double lower = n <= 1 ? 0 : std::min(std::max(k, 0), n - 1);
    const double upper = (k <= 0 || n < 2) ? 1 : std::min(n, k + 1);
    const double d = std::max(n, 1);
    const double t = geometry.transitionWidth;
    const double inner = lower / d * t;
    const double outer = upper / d * t;
    const QColor clear(255, 255, 255, 0);
    const QColor white(255, 255, 255, 255);
    if (settings.mode == AnnotationProgressiveBlurMode::radial) {
        QRadialGradient radial(geometry.focus, geometry.radialFocusRadius + outer);
        const double start = geometry.radialFocusRadius + inner;
        const double end = geometry.radialFocusRadius + outer;
        radial.setColorAt(0, clear);
        if (end > 0) radial.setColorAt(std::clamp(start / end, 0.0, 1.0), clear);
        radial.setColorAt(1, white);
        return radial;
    }
    const auto& distances = geometry.directionalDistances;
    const double minD = *std::min_element(distances.begin(), distances.end());
    const double maxD = *std::max_element(distances.begin(), distances.end());
    const double span = std::max(1.0, maxD - minD);
    const auto loc = [&](double x) { return std::clamp((x - minD) / span, 0.0, 1.0); };
    const double half = geometry.directionalFocusHalfWidth;
    QLinearGradient linear(geometry.focus + minD * geometry.directionNormal,
                           geometry.focus + maxD * geometry.directionNormal);
    linear.setColorAt(0, white);
    linear.setColorAt(loc(-half - outer), white);
    linear.setColorAt(loc(-half - inner), clear);
    linear.setColorAt(loc(half + inner), clear);
    linear.setColorAt(loc(half + outer), white);
    linear.setColorAt(1, white);
    return linear;
}

std::optional<QImage> scaledImage(const QImage& image, double factor) {
    const int w = std::max(1, int(std::lround(image.width() * factor)));
    const int h = std::max(1, int(std::lround(image.height() * factor)));
    QImage scaled = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return std::nullopt;
    return scaled;
}

}  // namespace annotation
