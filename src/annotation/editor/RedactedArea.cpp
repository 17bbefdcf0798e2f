#include "annotation/editor/RedactedArea.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QTransform>

#include "annotation/engine/Mat.h"

namespace annotation {

namespace {

bool finite(double value) { return std::isfinite(value); }

// A share of colour or opacity that leaves nothing through once drawn in 8 bits.
bool isOpaque(double share) { return share * 255 >= 254.5; }

// The marks that `counts` picks, each as its local area in picture pixels.
QPainterPath areaOf(const std::vector<AnnoShape>& shapes, const AnnoShapeIDSet& except,
                    const std::function<bool(const AnnoShape&)>& counts) {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const AnnoShape& shape : shapes) {
        if (except.contains(shape.id) || !counts(shape)) continue;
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

}  // namespace

QPainterPath redactedArea(const std::vector<AnnoShape>& shapes, const AnnoShapeIDSet& except) {
    return areaOf(shapes, except, [](const AnnoShape&) { return true; });
}

QPainterPath hiddenArea(const std::vector<AnnoShape>& shapes, double coverDensity,
                        const AnnoShapeIDSet& except) {
    return areaOf(shapes, except, [coverDensity](const AnnoShape& shape) {
        // A cover is drawn whole whatever the mark's opacity; its strength is what counts.
        if (const auto* redaction = shape.as<RedactionProps>()) {
            return std::min(redaction->density, 1.0) >= std::min(coverDensity, 1.0);
        }
        if (const auto* geo = shape.as<GeoProps>()) {
            return isOpaque(shape.opacity) && isOpaque(geo->swatch.color().alpha);
        }
        return false;
    });
}

}  // namespace annotation
