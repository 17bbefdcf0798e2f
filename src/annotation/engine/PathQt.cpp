#include "annotation/engine/PathQt.h"

namespace annotation {

namespace {

QPointF toQt(const Vec& point) { return {point.x, point.y}; }

}  // namespace

QPainterPath toQPainterPath(const Path& path, Qt::FillRule fillRule) {
    QPainterPath out;
    out.setFillRule(fillRule);
    for (const PathElement& element : path.elements()) {
        switch (element.kind) {
            case PathElement::Kind::move:
                out.moveTo(toQt(element.point));
                break;
            case PathElement::Kind::line:
                out.lineTo(toQt(element.point));
                break;
            case PathElement::Kind::quad:
                out.quadTo(toQt(element.control1), toQt(element.point));
                break;
            case PathElement::Kind::cubic:
                out.cubicTo(toQt(element.control1), toQt(element.control2), toQt(element.point));
                break;
            case PathElement::Kind::close:
                out.closeSubpath();
                break;
        }
    }
    return out;
}

}  // namespace annotation
