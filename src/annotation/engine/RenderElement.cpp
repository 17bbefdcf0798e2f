#include "annotation/engine/RenderElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/AnnoTextMetrics.h"
#include "annotation/engine/ArrowPaths.h"
#include "annotation/engine/InkPath.h"
#include "annotation/engine/StrokePipeline.h"

namespace annotation {

namespace {

std::shared_ptr<const Path> share(Path path) {
    return std::make_shared<const Path>(std::move(path));
}

RenderElement pathElement(Path path) {
    return RenderElement{.content = RenderElement::PathContent{share(std::move(path))}};
}

// 0.64 up to width 9, rising linearly to 0.74 at width 16.
double markerStreamline(double width) {
    return std::max(0.64, std::min(0.74, (width - 9) / 7 * (0.74 - 0.64) + 0.64));
}

// A stroked outline in the given dash style; the hand-drawn style jitters with `seed`.
RenderElement strokedOutline(const PathBuilder& builder, DashStyle dash, double strokeWidth,
                             AnnoColor color, std::string_view seed) {
    RenderElement element;
    Path path;
    switch (dash) {
        case DashStyle::solid:
            path = builder.path();
            break;
        case DashStyle::dashed:
        case DashStyle::dotted: {
            const auto segments = builder.dashedSegments(dash, strokeWidth);
            for (const auto& segment : segments) path.addPath(segment.path);
            if (!segments.empty()) {
                element.dashes = segments.front().dashes;
                element.dashPhase = element.dashes.empty() ? 0 : segments.front().phase;
            }
            break;
        }
        case DashStyle::draw:
            builder.addDrawPath(path, strokeWidth, seed, std::nullopt, std::nullopt, 2);
            break;
    }
    element.content = RenderElement::PathContent{share(std::move(path))};
    element.stroke = color;
    element.strokeWidth = strokeWidth;
    return element;
}

RenderElements geoElements(const GeoProps& props) {
    const PathBuilder outline = geoOutline(props);
    if (props.fill == AnnoFillStyle::solid) {
        RenderElement element = pathElement(outline.path());
        element.fill = props.swatch.color();
        return {std::move(element)};
    }
    return {strokedOutline(outline, props.dash, props.strokeWidth, props.swatch.color(), "")};
}

StrokeOptions::End roundEnd() { return StrokeOptions::End{.cap = true}; }

RenderElements markerElements(const DrawProps& props) {
    if (props.points.empty()) return {};
    StrokeOptions options;
    options.size = props.strokeWidth;
    options.thinning = 0;
    options.smoothing = 0.62;
    options.streamline = markerStreamline(props.strokeWidth);
    options.simulatePressure = false;
    options.start = roundEnd();
    options.end = roundEnd();
    options.last = true;
    StrokePipeline pipeline;
    pipeline.prepare(props.points, options);
    std::vector<Vec> points;
    for (const StrokePoint& point : pipeline.strokePoints()) points.push_back(point.point);
    if (points.empty()) points.push_back(props.points.front());

    Path path;
    path.moveTo(points.front());
    if (points.size() == 1) {
        // Round caps turn the tiny line into a dot.
        path.lineTo({points.front().x + 0.01, points.front().y, 1});
    } else {
        for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    }
    RenderElement element = pathElement(std::move(path));
    element.stroke = props.swatch.color().withAlpha(0.4);
    element.strokeWidth = props.strokeWidth;
    return {std::move(element)};
}

RenderElements inkElements(const DrawProps& props) {
    if (props.points.empty()) return {};
    StrokeOptions options;
    if (props.isPen) {
        options.size = props.strokeWidth * 1.2 + 1;
        options.thinning = 0.62;
        options.streamline = 0.62;
        options.easing = [](double t) {
            return 0.65 * t + 0.35 * std::sin(t * std::numbers::pi / 2);
        };
        options.simulatePressure = false;
    } else {
        options.size = props.strokeWidth;
        options.thinning = 0.5;
        options.streamline = markerStreamline(props.strokeWidth);
        options.easing = [](double t) { return std::sin(t * std::numbers::pi / 2); };
        options.simulatePressure = true;
    }
    options.smoothing = 0.62;
    options.start = roundEnd();
    options.end = roundEnd();
    options.last = props.isComplete;

    InkPathSink sink;
    StrokePipeline pipeline;
    pipeline.prepare(props.points, options);
    if (pipeline.pointCount() > 0) {
        pipeline.computeRadii(options);
        traceOutline(pipeline, options, sink);
    }
    RenderElement element = pathElement(std::move(sink.path));
    element.fill = props.swatch.color();
    return {std::move(element)};
}

RenderElements arrowElements(const AnnoShape& shape, const ArrowProps& props,
                             AnnoDocument& document) {
    const std::optional<ArrowInfo> info = document.arrowInfo(shape.id);
    if (!info || !info->isValid) return {};
    const AnnoColor color = props.swatch.color();
    const double width = props.strokeWidth;
    RenderElements elements;
    elements.push_back(
        strokedOutline(arrowBodyPath(*info), props.dash, width, color, shape.id.raw));
    for (const ArrowTerminal side : {ArrowTerminal::start, ArrowTerminal::end}) {
        const Arrowhead kind =
            side == ArrowTerminal::start ? info->start.arrowhead : info->end.arrowhead;
        if (kind == Arrowhead::none) continue;
        const PathBuilder head = arrowheadPath(kind, arrowheadPoints(*info, side, width));
        RenderElement element = pathElement(head.path());
        element.stroke = color;
        element.strokeWidth = width;
        if (kind != Arrowhead::arrow && kind != Arrowhead::bar) element.fill = color;
        elements.push_back(std::move(element));
    }
    return elements;
}

// The rounded rectangle `box` with corner radius `r` in both directions.
Path roundedRect(const Box& box, double r) {
    PathBuilder builder;
    if (!(r > 0)) {
        builder.moveTo(box.x, box.y).lineTo(box.maxX(), box.y).lineTo(box.maxX(), box.maxY());
        builder.lineTo(box.x, box.maxY()).close();
        return builder.path();
    }
    const ArcFlags quarter{.largeArc = false, .sweep = true};
    builder.moveTo(box.x + r, box.y);
    builder.lineTo(box.maxX() - r, box.y);
    builder.arcTo(r, r, 0, quarter, box.maxX(), box.y + r);
    builder.lineTo(box.maxX(), box.maxY() - r);
    builder.arcTo(r, r, 0, quarter, box.maxX() - r, box.maxY());
    builder.lineTo(box.x + r, box.maxY());
    builder.arcTo(r, r, 0, quarter, box.x, box.maxY() - r);
    builder.lineTo(box.x, box.y + r);
    builder.arcTo(r, r, 0, quarter, box.x + r, box.y);
    builder.close();
    return builder.path();
}

RenderElements textElements(const TextProps& props, AnnoTextMetrics& metrics) {
    RenderElements elements;
    if (props.callout()) {
        auto [body, tail] = calloutBubble(props, metrics);
        for (Path* part : {&body, &tail}) {
            RenderElement element = pathElement(std::move(*part));
            element.fill = props.swatch.color();
            elements.push_back(std::move(element));
        }
    }
    if (!props.text.empty()) {
        RenderElement element{.content = RenderElement::Glyphs{metrics.glyphPath(props)}};
        element.fill = props.callout() ? props.swatch.inkColor() : props.swatch.color();
        elements.push_back(std::move(element));
    }
    return elements;
}

}  // namespace

const Path* RenderElement::path() const {
    if (const auto* content = std::get_if<PathContent>(&this->content)) return content->path.get();
    if (const auto* glyphs = std::get_if<Glyphs>(&this->content)) return glyphs->path.get();
    return nullptr;
}

PathBuilder geoOutline(const GeoProps& props) {
    const double w = std::max(props.w, 1.0);
    const double h = std::max(props.h, 1.0);
    PathBuilder builder;
    if (props.geo == GeoKind::ellipse) {
        const ArcFlags half{.largeArc = false, .sweep = true};
        builder.moveTo(0, h / 2);
        builder.arcTo(w / 2, h / 2, 0, half, w, h / 2);
        builder.arcTo(w / 2, h / 2, 0, half, 0, h / 2);
        builder.close();
        return builder;
    }
    const double r = std::min(props.cornerRadius, std::min(w, h) / 2);
    if (r > 0.5) {
        const ArcFlags quarter{.largeArc = false, .sweep = true};
        builder.moveTo(r, 0);
        builder.lineTo(w - r, 0);
        builder.arcTo(r, r, 0, quarter, w, r);
        builder.lineTo(w, h - r);
        builder.arcTo(r, r, 0, quarter, w - r, h);
        builder.lineTo(r, h);
        builder.arcTo(r, r, 0, quarter, 0, h - r);
        builder.lineTo(0, r);
        builder.arcTo(r, r, 0, quarter, r, 0);
    } else {
        builder.moveTo(0, 0).lineTo(w, 0).lineTo(w, h).lineTo(0, h);
    }
    builder.close();
    return builder;
}

std::pair<Path, Path> calloutBubble(const TextProps& props, AnnoTextMetrics& metrics) {
    const double fs = props.fontSize;
    const TextSize text = metrics.textSize(props);
    const double px = 0.42 * fs;
    const double py = 0.26 * fs;
    const Box body{-px, -py, 2 * px + std::max(text.width, 0.6 * fs),
                   2 * py + std::max(text.height, fs)};
    // A negative font size gives negative insets; the radius never goes below 0.
    const double r = std::max(0.0, std::min({0.45 * fs, body.w / 2, body.h / 2}));
    const double x0 = std::max(r, 0.4 * fs);
    const double overlap = std::min(0.05 * body.h, 2.0);
    Path tail;
    tail.moveTo({body.minX() + x0, body.maxY() - overlap});
    tail.lineTo({body.minX() + x0 + 0.5 * fs, body.maxY() - overlap});
    tail.lineTo({body.minX() + 0.55 * x0, body.maxY() + 0.42 * fs});
    tail.close();
    return {roundedRect(body, r), std::move(tail)};
}

RenderElements renderElements(const AnnoShape& shape, AnnoDocument& document) {
    struct Visitor {
        const AnnoShape& shape;
        AnnoDocument& document;
        RenderElements operator()(const GeoProps& p) const { return geoElements(p); }
        RenderElements operator()(const DrawProps& p) const {
            return p.marker() ? markerElements(p) : inkElements(p);
        }
        RenderElements operator()(const ArrowProps& p) const {
            return arrowElements(shape, p, document);
        }
        RenderElements operator()(const TextProps& p) const {
            return textElements(p, document.textMetrics());
        }
        RenderElements operator()(const RedactionProps& p) const { return {{.content = p}}; }
        RenderElements operator()(const HighlightProps& p) const {
            return {{.content = RenderElement::Spotlight{p.w, p.h}}};
        }
        RenderElements operator()(const NumberedProps& p) const { return {{.content = p}}; }
        RenderElements operator()(const MagnifierProps& p) const { return {{.content = p}}; }
    };
    return std::visit(Visitor{shape, document}, shape.kind);
}

}  // namespace annotation
