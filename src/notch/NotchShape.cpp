#include "notch/NotchShape.h"

#include <algorithm>

namespace notch {

namespace {

constexpr double kBottomRadiusScale = 1.3;
constexpr double kControlFraction = 0.1923076923076923;  // 1 / 5.2

}  // namespace

double NotchShape::bottomRadius(const QRectF& rect) const {
    const double t = topCornerRadius;
    return std::min({kBottomRadiusScale * bottomCornerRadius, std::max(rect.height() - t, 0.0),
                     std::max(rect.width() / 2 - t, 0.0)});
}

double NotchShape::controlDistance(const QRectF& rect) const {
    return bottomRadius(rect) * kControlFraction;
}

QPainterPath NotchShape::path(const QRectF& rect) const {
    const double t = topCornerRadius;
    const double r = bottomRadius(rect);
    const double k = r * kControlFraction;
    const double minX = rect.left();
    const double minY = rect.top();
    const double maxX = rect.right();
    const double maxY = rect.bottom();

    QPainterPath path;
    path.moveTo(minX, minY);
    path.quadTo(minX + t, minY, minX + t, minY + t);
    path.lineTo(minX + t, maxY - r);
    path.cubicTo(minX + t, maxY - k, minX + t + k, maxY, minX + t + r, maxY);
    path.lineTo(maxX - t - r, maxY);
    path.cubicTo(maxX - t - k, maxY, maxX - t, maxY - k, maxX - t, maxY - r);
    path.lineTo(maxX - t, minY + t);
    path.quadTo(maxX - t, minY, maxX, minY);
    path.lineTo(minX, minY);
    return path;
}

NotchShape NotchShape::interpolated(const NotchShape& from, const NotchShape& to, double progress) {
    auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return {mix(from.topCornerRadius, to.topCornerRadius),
            mix(from.bottomCornerRadius, to.bottomCornerRadius)};
}

}  // namespace notch
