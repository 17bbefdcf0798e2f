#include "ui/RoundedRectPath.h"

#include <algorithm>

namespace ui {

namespace {

// A quarter arc around `centre`, turning clockwise in the y-up space from `fromDegrees`. Qt
// measures angles the other way round in the same numbers (its angle θ lies at
// (cx + r cos θ, cy − r sin θ)), so a y-up angle α is Qt's −α and a clockwise quarter is +90.
void quarterArc(QPainterPath& path, QPointF centre, double radius, double fromDegrees) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    path.arcTo(box, -fromDegrees, 90.0);
}

}  // namespace

QPainterPath roundedRectPath(const QRectF& rect, const PerCornerRadii& radii) {
    const QRectF r = rect.normalized();
    const double limit = std::min(r.width(), r.height()) * 0.5;
    const auto held = [limit](double radius) { return std::min(limit, radius); };
    const double topLeft = held(radii.topLeft);
    const double topRight = held(radii.topRight);
    const double bottomLeft = held(radii.bottomLeft);
    const double bottomRight = held(radii.bottomRight);

    const double minX = r.left();
    const double maxX = r.right();
    const double minY = r.top();
    const double maxY = r.bottom();

    QPainterPath path;
    path.moveTo(minX + topLeft, maxY);
    path.lineTo(maxX - topRight, maxY);
    if (topRight > 0) quarterArc(path, {maxX - topRight, maxY - topRight}, topRight, 90);
    path.lineTo(maxX, minY + bottomRight);
    if (bottomRight > 0) quarterArc(path, {maxX - bottomRight, minY + bottomRight}, bottomRight, 0);
    path.lineTo(minX + bottomLeft, minY);
    if (bottomLeft > 0) quarterArc(path, {minX + bottomLeft, minY + bottomLeft}, bottomLeft, -90);
    path.lineTo(minX, maxY - topLeft);
    if (topLeft > 0) quarterArc(path, {minX + topLeft, maxY - topLeft}, topLeft, 180);
    path.closeSubpath();
    return path;
}

}  // namespace ui
