#include "annotation/editor/RedactedArea.h"

#include <algorithm>
#include <cmath>

#include <QTransform>

#include "annotation/engine/Mat.h"

namespace annotation {

namespace {

bool finite(double value) { return std::isfinite(value); }

}  // namespace

QPainterPath redactedArea(const std::vector<AnnoShape>& shapes, const AnnoShapeIDSet& except) {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const AnnoShape& shape : shapes) {
        if (except.contains(shape.id)) continue;
        QPainterPath local;
        if (const auto* redaction = shape.as<RedactionProps>()) {
            local.addRect(QRectF(0, 0, redaction->w, redaction->h).normalized());
        } else if (const auto* geo = shape.as<GeoProps>(); geo && geo->fill == AnnoFillStyle::solid) {
            const QRectF box = QRectF(0, 0, geo->w, geo->h).normalized();
            if (geo->geo == GeoKind::ellipse) {
                local.addEllipse(box);
            } else {
                const double radius =
                    std::clamp(geo->cornerRadius, 0.0, std::min(box.width(), box.height()) / 2);
                local.addRoundedRect(box, radius, radius);
            }
        } else {
            continue;
        }
        if (!finite(shape.x) || !finite(shape.y) || !finite(shape.rotation)) continue;
        const Mat m = Mat::shapeMatrix(shape.x, shape.y, shape.rotation);
        area.addPath(QTransform(m.a, m.b, m.c, m.d, m.e, m.f).map(local));
    }
    return area;
}

}  // namespace annotation
