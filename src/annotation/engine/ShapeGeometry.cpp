#include "annotation/engine/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/AnnoTextMetrics.h"
#include "annotation/engine/ArrowLayout.h"
#include "annotation/engine/RenderElement.h"
#include "annotation/engine/StrokePipeline.h"

namespace annotation {

namespace {

bool sameShapePoint(const Vec& a, const Vec& b) {
    return std::abs(a.x - b.x) < ArrowLayoutConstants::equalityTolerance &&
           std::abs(a.y - b.y) < ArrowLayoutConstants::equalityTolerance;
}

Geometry2dRef geoGeometry(const GeoProps& props) {
    const bool filled = props.fill == AnnoFillStyle::solid;
    if (props.geo == GeoKind::ellipse) return std::make_shared<Ellipse2d>(props.w, props.h, filled);
    if (props.cornerRadius > 0.5) {
        std::vector<Vec> outline = geoOutline(props).vertices(12);
        if (outline.size() >= 3) return std::make_shared<Polygon2d>(std::move(outline), filled);
    }
    return std::make_shared<Rectangle2d>(0, 0, props.w, props.h, filled);
}

Geometry2dRef textGeometry(const TextProps& props, AnnoTextMetrics& metrics) {
    const TextSize size = metrics.textSize(props);
    if (!props.callout()) return std::make_shared<Rectangle2d>(0, 0, size.width, size.height, true);
    // The bubble body and the tail below it.
    const double fs = props.fontSize;
    double x = -0.42 * fs;
    double y = -0.26 * fs;
    double w = std::max(size.width, 0.6 * fs) + 0.84 * fs;
    double h = std::max(size.height, fs) + 0.94 * fs;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return std::make_shared<Rectangle2d>(x, y, w, h, true);
}

}  // namespace

Geometry2dRef makeDrawGeometry(const DrawProps& props) {
    const double r = props.strokeWidth + 1;
    const auto dot = [r] { return std::make_shared<Circle2d>(-r, -r, r, true); };
    if (props.points.empty()) return dot();
    const Box box = Box::fromPoints(props.points);
    if (box.w < 2 * r && box.h < 2 * r) return dot();

    StrokeOptions options;
    options.size = r;
    options.thinning = 0;
    options.smoothing = 0.62;
    options.streamline =
        props.isPen ? 0.62 : std::clamp(0.64 + (r - 9) / 7 * (0.74 - 0.64), 0.64, 0.74);
    options.simulatePressure = false;
    options.start = StrokeOptions::End{.cap = true};
    options.end = StrokeOptions::End{.cap = true};
    options.last = true;
    StrokePipeline pipeline;
    pipeline.prepare(props.points, options);
    std::vector<Vec> points;
    for (const StrokePoint& point : pipeline.strokePoints()) points.push_back(point.point);
    if (props.isClosed && points.size() >= 3) {
        return std::make_shared<Polygon2d>(std::move(points), false);
    }
    if (points.size() >= 2) return std::make_shared<Polyline2d>(std::move(points), false);
    return dot();
}

Geometry2dRef makeArrowGeometry(const AnnoShape& shape, AnnoDocument& document) {
    return makeArrowGeometry(shape, document, document.bindingsForArrow(shape.id));
}

Geometry2dRef makeArrowGeometry(const AnnoShape& shape, AnnoDocument& document,
                                const ArrowBindings& bindings) {
    const ArrowProps* props = shape.as<ArrowProps>();
    if (!props) return std::make_shared<Polyline2d>(std::vector<Vec>{});
    const ArrowInfo info = std::abs(props->bend) < ArrowLayoutConstants::straightBendLimit
                               ? straightArrowInfo(document, shape, bindings)
                               : curvedArrowInfo(document, shape, bindings);
    if (const auto* body = std::get_if<StraightBody>(&info.body)) {
        if (sameShapePoint(body->start, body->end)) {
            // A zero-length arrow keeps a short segment to hit.
            const Vec nudged{body->end.x + 1, body->end.y + 1, body->end.z};
            return std::make_shared<Polyline2d>(std::vector<Vec>{body->start, nudged});
        }
        return std::make_shared<Edge2d>(body->start, body->end);
    }
    const ArcInfo& arc = std::get<ArcInfo>(info.body);
    const Vec& p0 = info.start.point;
    const Vec& p1 = info.end.point;
    if (!(std::isfinite(arc.radius) && arc.radius > 0) || sameShapePoint(p0, p1)) {
        return std::make_shared<Edge2d>(p0, p1);
    }
    return std::make_shared<Arc2d>(
        arc.center, p0, p1,
        ArcFlags{.largeArc = arc.largeArcFlag != 0, .sweep = arc.sweepFlag != 0});
}

Geometry2dRef makeGeometry(const AnnoShape& shape, AnnoDocument& document) {
    struct Visitor {
        const AnnoShape& shape;
        AnnoDocument& document;
        Geometry2dRef operator()(const GeoProps& p) const { return geoGeometry(p); }
        Geometry2dRef operator()(const DrawProps& p) const { return makeDrawGeometry(p); }
        Geometry2dRef operator()(const ArrowProps&) const {
            return makeArrowGeometry(shape, document);
        }
        Geometry2dRef operator()(const TextProps& p) const {
            return textGeometry(p, document.textMetrics());
        }
        Geometry2dRef operator()(const RedactionProps& p) const {
            return std::make_shared<Rectangle2d>(0, 0, p.w, p.h, true);
        }
        Geometry2dRef operator()(const HighlightProps& p) const {
            return std::make_shared<Rectangle2d>(0, 0, p.w, p.h, true);
        }
        Geometry2dRef operator()(const NumberedProps& p) const {
            return std::make_shared<Ellipse2d>(p.diameter, p.diameter, true);
        }
        Geometry2dRef operator()(const MagnifierProps& p) const {
            return std::make_shared<Ellipse2d>(p.w, p.h, true);
        }
    };
    return std::visit(Visitor{shape, document}, shape.kind);
}

}  // namespace annotation
