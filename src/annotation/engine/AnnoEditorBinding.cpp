// Arrow-end binding and the lens bounds that keep magnifiers in place.
#include <algorithm>
#include <cmath>

#include "annotation/engine/AnnoEditor.h"

namespace annotation {

namespace {

// The layer a shape binds within; unlike its surface it does not depend on a mapping.
AnnoShapeLayer layerClass(const AnnoShape& shape) {
    if (shape.as<RedactionProps>() || shape.as<HighlightProps>() || shape.as<MagnifierProps>()) {
        return AnnoShapeLayer::picture;
    }
    return shape.surface();
}

bool canHoldArrowEnd(const AnnoShape& shape) {
    return !shape.as<ArrowProps>() && !shape.as<RedactionProps>() && !shape.as<HighlightProps>();
}

// Keeps [lo, hi] + delta on the lens; a range wider than the lens is centred on it.
double clampAxis(double delta, double lo, double hi) {
    if (hi >= lo) return std::min(hi, std::max(lo, delta));
    return (lo + hi) / 2;
}

}  // namespace

void AnnoEditor::bindArrowTerminal(const AnnoShapeID& arrowId, ArrowTerminal terminal,
                                   bool isPrecise, const Vec& at) {
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    const std::optional<AnnoShape> arrow = m_document.shape(arrowId);
    const AnnoShapeLayer layer = arrow ? layerClass(*arrow) : AnnoShapeLayer::picture;
    const double margin = hitTolerance();
    const std::vector<AnnoShape>& shapes = m_document.shapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const AnnoShape& candidate = *it;
        if (candidate.id == arrowId || !canHoldArrowEnd(candidate) ||
            layerClass(candidate) != layer) {
            continue;
        }
        const Geometry2dRef geometry = m_document.geometry(candidate);
        if (!geometry) continue;
        const Vec local = m_document.localPoint(at, candidate);
        if (!geometry->hitTest(local, margin, true)) continue;
        const Box& b = geometry->bounds();
        const Vec anchor{b.w == 0 ? 0.5 : (local.x - b.x) / b.w,
                         b.h == 0 ? 0.5 : (local.y - b.y) / b.h, 1};
        const AnnoShapeID target = candidate.id;
        m_document.setBinding(ArrowBinding{.arrowId = arrowId,
                                           .toId = target,
                                           .terminal = terminal,
                                           .normalizedAnchor = anchor,
                                           .isPrecise = isPrecise,
                                           .isExact = false});
        m_hintedBindingId = target;
        return;
    }
    m_document.removeBinding(arrowId, terminal);
    m_hintedBindingId.reset();
}

std::optional<Box> AnnoEditor::lensRect() const {
    if (!m_lensBounds) return std::nullopt;
    const std::optional<Box> lens = m_lensBounds();
    // A rectangle with a non-finite side would turn every clamp into NaN: no limit instead.
    if (!lens || !std::isfinite(lens->x) || !std::isfinite(lens->y) || !std::isfinite(lens->w) ||
        !std::isfinite(lens->h)) {
        return std::nullopt;
    }
    return lens;
}

std::pair<double, double> AnnoEditor::clampDeltaToLens(const std::vector<Box>& boxes, double dx,
                                                       double dy) const {
    if (boxes.empty()) return {dx, dy};
    const std::optional<Box> lens = lensRect();
    if (!lens) return {dx, dy};
    for (const Box& b : boxes) {
        dx = clampAxis(dx, lens->minX() - b.minX(), lens->maxX() - b.maxX());
        dy = clampAxis(dy, lens->minY() - b.minY(), lens->maxY() - b.maxY());
    }
    return {dx, dy};
}

std::pair<double, double> AnnoEditor::magnifierLensDelta(const std::vector<AnnoShapeID>& ids,
                                                         double dx, double dy) {
    std::vector<Box> boxes;
    for (const AnnoShapeID& id : ids) {
        const std::optional<AnnoShape> shape = m_document.shape(id);
        if (!shape || !shape->as<MagnifierProps>()) continue;
        if (auto box = m_document.pageBounds(id)) boxes.push_back(*box);
    }
    return clampDeltaToLens(boxes, dx, dy);
}

void AnnoEditor::fitMagnifierToLens(const AnnoShapeID& id) {
    const std::optional<Box> lens = lensRect();
    if (!lens) return;
    const std::optional<Box> r = m_document.pageBounds(id);
    std::optional<AnnoShape> shape = m_document.shape(id);
    if (!r || !(r->w > 0) || !(r->h > 0) || !shape || !shape->as<MagnifierProps>()) return;
    const double f = std::min(lens->w / r->w, lens->h / r->h);
    if (f < 1) {
        auto* props = shape->as<MagnifierProps>();
        const Vec origin{shape->x, shape->y, 1};
        const Vec centre = origin + Vec{props->w / 2, props->h / 2, 1}.rotated(shape->rotation, {});
        props->w *= f;
        props->h *= f;
        const Vec moved = centre - Vec{props->w / 2, props->h / 2, 1}.rotated(shape->rotation, {});
        shape->x = moved.x;
        shape->y = moved.y;
        m_document.updateShapes({*shape});
    }
    const auto [dx, dy] = magnifierLensDelta({id}, 0, 0);
    if (dx != 0 || dy != 0) {
        shape->x += dx;
        shape->y += dy;
        m_document.updateShapes({*shape});
    }
}

}  // namespace annotation
