// The selection's handles and the transforms they drive: resize, rotate and arrow handles.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/ArrowLayout.h"

namespace annotation {

namespace {

using Kind = AnnoSelectionHandle::Kind;

struct ResizeRule {
    Kind kind;
    double fx, fy;  // where the handle sits, as fractions of the box
    double ax, ay;  // the anchor that stays put
    bool scalesX, scalesY;
};

constexpr std::array<ResizeRule, 8> kResizeRules{{
    {Kind::topLeft, 0, 0, 1, 1, true, true},
    {Kind::top, 0.5, 0, 0.5, 1, false, true},
    {Kind::topRight, 1, 0, 0, 1, true, true},
    {Kind::right, 1, 0.5, 0, 0.5, true, false},
    {Kind::bottomRight, 1, 1, 0, 0, true, true},
    {Kind::bottom, 0.5, 1, 0.5, 0, false, true},
    {Kind::bottomLeft, 0, 1, 1, 0, true, true},
    {Kind::left, 0, 0.5, 1, 0.5, true, false},
}};

const ResizeRule* resizeRule(Kind kind) {
    for (const ResizeRule& rule : kResizeRules) {
        if (rule.kind == kind) return &rule;
    }
    return nullptr;
}

bool isCorner(Kind kind) {
    return kind == Kind::topLeft || kind == Kind::topRight || kind == Kind::bottomRight ||
           kind == Kind::bottomLeft;
}

// A factor never shrinks below 1% of the press size; its sign (a flip) is kept.
double floored(double factor) {
    if (std::abs(factor) >= 0.01) return factor;
    return factor < 0 ? -0.01 : 0.01;
}

// Scales the shape's own size by (kx, ky); its position is set by the caller. A box-shaped
// kind flipped by a negative factor keeps a positive size and moves its origin to the far
// side, so it covers the mirrored area instead of leaping past it.
void applyScale(AnnoShape& shape, bool isEdgeHandle, double kx, double ky,
                AnnoTextMetrics& metrics) {
    auto box = [&](auto* p) {
        if (!p) return;
        p->w = std::max(1.0, std::abs(p->w * kx));
        p->h = std::max(1.0, std::abs(p->h * ky));
        const double dx = kx < 0 ? -p->w : 0;
        const double dy = ky < 0 ? -p->h : 0;
        shape.x += dx * std::cos(shape.rotation) - dy * std::sin(shape.rotation);
        shape.y += dx * std::sin(shape.rotation) + dy * std::cos(shape.rotation);
    };
    box(shape.as<GeoProps>());
    box(shape.as<RedactionProps>());
    box(shape.as<HighlightProps>());
    box(shape.as<MagnifierProps>());
    if (auto* draw = shape.as<DrawProps>()) {
        for (Vec& point : draw->points) {
            point.x *= kx;
            point.y *= ky;
        }
    }
    if (auto* arrow = shape.as<ArrowProps>()) {
        arrow->start = {arrow->start.x * kx, arrow->start.y * ky, 1};
        arrow->end = {arrow->end.x * kx, arrow->end.y * ky, 1};
        arrow->bend *= (std::abs(kx) + std::abs(ky)) / 2;
    }
    if (auto* text = shape.as<TextProps>()) {
        if (isEdgeHandle) {
            const double base = text->autoSize ? metrics.textSize(*text).width : text->w;
            text->w = std::max(16.0, std::abs(kx * base));
            text->autoSize = false;
        } else {
            const double f = (std::abs(kx) + std::abs(ky)) / 2;
            text->fontSize = std::max(4.0, text->fontSize * f);
            if (!text->autoSize) text->w = std::max(16.0, f * text->w);
        }
    }
    if (auto* badge = shape.as<NumberedProps>()) {
        badge->diameter =
            std::max(8.0, std::abs((std::abs(kx) + std::abs(ky)) / 2 * badge->diameter));
    }
}

}  // namespace

Vec AnnoEditor::viewPoint(const Vec& page) const {
    const double scale = m_viewport.scale();
    return {m_viewport.imageFrame.x + page.x * scale, m_viewport.imageFrame.y + page.y * scale, 1};
}

std::optional<AnnoShapeLayer> AnnoEditor::selectionSurface() const {
    std::optional<AnnoShapeLayer> surface;
    for (const AnnoShape& shape : selectedShapes()) {
        const AnnoShapeLayer own = shapeSurface(shape);
        if (surface && *surface != own) return std::nullopt;
        surface = own;
    }
    return surface.value_or(AnnoShapeLayer::picture);
}

std::vector<std::pair<AnnoSelectionHandle, Vec>> AnnoEditor::handlePositions() {
    std::vector<std::pair<AnnoSelectionHandle, Vec>> result;
    if (!selectionSurface()) return result;
    const std::vector<AnnoShape> selected = selectedShapes();
    const std::optional<AnnoSelectionBounds> bounds = selectionBounds(selected);
    if (!bounds) return result;

    if (selected.size() == 1 && selected.front().as<ArrowProps>()) {
        const AnnoShape& arrow = selected.front();
        const std::optional<ArrowInfo> info = m_document.arrowInfo(arrow.id);
        if (!info) return result;
        const Mat matrix = Mat::shapeMatrix(arrow.x, arrow.y, arrow.rotation);
        result.emplace_back(AnnoSelectionHandle{Kind::arrowStart},
                            viewPoint(matrix.apply(info->start.handle)));
        result.emplace_back(AnnoSelectionHandle{Kind::arrowMiddle},
                            viewPoint(matrix.apply(info->middle)));
        result.emplace_back(AnnoSelectionHandle{Kind::arrowEnd},
                            viewPoint(matrix.apply(info->end.handle)));
        return result;
    }

    const Box& b = bounds->box;
    auto at = [&](double fx, double fy) {
        return viewPoint(bounds->transform.apply(Vec{b.x + fx * b.w, b.y + fy * b.h, 1}));
    };
    for (const ResizeRule& rule : kResizeRules) {
        result.emplace_back(AnnoSelectionHandle{rule.kind}, at(rule.fx, rule.fy));
    }
    const Vec centre = at(0.5, 0.5);
    constexpr std::array<std::pair<double, double>, 4> corners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    for (int corner = 0; corner < 4; ++corner) {
        const Vec c = at(corners[corner].first, corners[corner].second);
        Vec position = c;
        if (c.x != centre.x || c.y != centre.y) {
            const Vec out = Vec{c.x - centre.x, c.y - centre.y, 1}.unit();
            position = {c.x + kRotateHandleOffset * out.x, c.y + kRotateHandleOffset * out.y, 1};
        }
        result.emplace_back(AnnoSelectionHandle{Kind::rotate, corner}, position);
    }
    return result;
}

std::optional<AnnoSelectionHandle> AnnoEditor::handle(const Vec& view) {
    for (const auto& [handle, position] : handlePositions()) {
        if (std::hypot(position.x - view.x, position.y - view.y) <= kHandleHitRadius) {
            return handle;
        }
    }
    return std::nullopt;
}

void AnnoEditor::beginHandleDrag(const AnnoSelectionHandle& handle,
                                 const AnnoSelectionBounds& bounds, const PointerInfo& reading) {
    if (handle.isArrow()) {
        const std::vector<AnnoShape> selected = selectedShapes();
        if (selected.empty()) return;
        beginGesture();
        m_interaction = interaction::DraggingArrowHandle{selected.front().id, handle};
    } else if (handle.isResize()) {
        beginGesture();
        m_interaction = interaction::Resizing{handle, bounds, m_document.snapshot()};
    } else {
        beginGesture();
        const Box& b = bounds.box;
        Vec center = bounds.transform.apply(Vec{b.x + b.w / 2, b.y + b.h / 2, 1});
        center.z = 1;
        const double startAngle =
            std::atan2(reading.pagePoint.y - center.y, reading.pagePoint.x - center.x);
        m_interaction = interaction::Rotating{center, startAngle, m_document.snapshot()};
    }
}

void AnnoEditor::restore(const AnnoDocument::Snapshot& snapshot) {
    m_document.replaceContents(snapshot.shapes, snapshot.bindings);
}

bool AnnoEditor::lensesInside(const Box& bounds) {
    const double minX = bounds.minX() - 0.5, maxX = bounds.maxX() + 0.5;
    const double minY = bounds.minY() - 0.5, maxY = bounds.maxY() + 0.5;
    for (const AnnoShape& shape : selectedShapes()) {
        if (!shape.as<MagnifierProps>()) continue;
        const std::optional<Box> lens = m_document.pageBounds(shape.id);
        if (!lens) continue;
        if (lens->minX() < minX || lens->maxX() > maxX || lens->minY() < minY ||
            lens->maxY() > maxY) {
            return false;
        }
    }
    return true;
}

void AnnoEditor::resizeSelection(const AnnoSelectionHandle& handle,
                                 const AnnoSelectionBounds& bounds,
                                 const AnnoDocument::Snapshot& initial,
                                 const PointerInfo& reading) {
    const ResizeRule* rule = resizeRule(handle.kind);
    if (!rule || handle.kind == Kind::rotate) return;
    restore(initial);
    const Box& b = bounds.box;
    const Vec anchor{b.x + rule->ax * b.w, b.y + rule->ay * b.h, 1};
    const Vec local = bounds.transform.inverted().apply(reading.pagePoint);

    double sx = 1;
    double sy = 1;
    if (rule->scalesX && b.w != 0) {
        const double edge = rule->ax > 0.5 ? b.x : b.x + b.w;
        if (edge != anchor.x) sx = (local.x - anchor.x) / (edge - anchor.x);
    }
    if (rule->scalesY && b.h != 0) {
        const double edge = rule->ay > 0.5 ? b.y : b.y + b.h;
        if (edge != anchor.y) sy = (local.y - anchor.y) / (edge - anchor.y);
    }
    if (reading.shift && isCorner(handle.kind)) {
        const double m = std::max(std::abs(sx), std::abs(sy));
        sx = sx < 0 ? -m : m;
        sy = sy < 0 ? -m : m;
    }
    sx = floored(sx);
    sy = floored(sy);

    applyResize(handle, bounds, sx, sy, anchor);
    const std::optional<Box> lens = lensRect();
    if (lens && !lensesInside(*lens)) {
        restore(initial);
        if (!lensesInside(*lens)) {
            // Already outside at the press: the lens bounds can't be kept, so don't try.
            applyResize(handle, bounds, sx, sy, anchor);
        } else {
            double lo = 0;
            double hi = 1;
            for (int step = 0; step < 14; ++step) {
                const double mid = (lo + hi) / 2;
                applyResize(handle, bounds, 1 + (sx - 1) * mid, 1 + (sy - 1) * mid, anchor);
                (lensesInside(*lens) ? lo : hi) = mid;
                restore(initial);
            }
            applyResize(handle, bounds, 1 + (sx - 1) * lo, 1 + (sy - 1) * lo, anchor);
        }
    }
    recordGestureChangeIfChanged();
}

void AnnoEditor::applyResize(const AnnoSelectionHandle& handle, const AnnoSelectionBounds& bounds,
                             double scaleX, double scaleY, const Vec& anchor) {
    const Mat toBox = bounds.transform.inverted();
    const bool isEdgeHandle = handle.kind == Kind::left || handle.kind == Kind::right;
    std::vector<AnnoShape> changed;
    for (AnnoShape shape : selectedShapes()) {
        const Mat local = toBox.multiplied(Mat::shapeMatrix(shape.x, shape.y, shape.rotation));
        const double phi = local.decomposed().rotation;
        const Vec q = toBox.apply(Vec{shape.x, shape.y, 1});
        const Vec moved = bounds.transform.apply(Vec{anchor.x + (q.x - anchor.x) * scaleX,
                                                     anchor.y + (q.y - anchor.y) * scaleY, 1});
        shape.x = moved.x;
        shape.y = moved.y;
        const double c = std::abs(std::cos(phi));
        const double s = std::abs(std::sin(phi));
        applyScale(shape, isEdgeHandle, scaleX * c + scaleY * s, scaleX * s + scaleY * c,
                   m_document.textMetrics());
        changed.push_back(std::move(shape));
    }
    if (!changed.empty()) m_document.updateShapes(changed);
}

void AnnoEditor::rotateSelection(const AnnoDocument::Snapshot& initial, const PointerInfo& reading,
                                 const Vec& center, double startAngle) {
    restore(initial);
    const Vec& p = reading.pagePoint;
    double delta = std::atan2(p.y - center.y, p.x - center.x) - startAngle;
    if (reading.shift) {
        const double step = std::numbers::pi / 12;
        delta = std::round(delta / step) * step;
    }
    if (delta != 0) {
        const double c = std::cos(delta);
        const double s = std::sin(delta);
        std::vector<AnnoShape> changed;
        for (AnnoShape shape : selectedShapes()) {
            const double dx = shape.x - center.x;
            const double dy = shape.y - center.y;
            shape.x = center.x + dx * c - dy * s;
            shape.y = center.y + dx * s + dy * c;
            shape.rotation += delta;
            changed.push_back(std::move(shape));
        }
        if (!changed.empty()) m_document.updateShapes(changed);
    }
    recordGestureChangeIfChanged();
}

void AnnoEditor::dragArrowHandle(const AnnoShapeID& id, const AnnoSelectionHandle& handle,
                                 const PointerInfo& reading) {
    std::optional<AnnoShape> shape = m_document.shape(id);
    ArrowProps* arrow = shape ? shape->as<ArrowProps>() : nullptr;
    if (!arrow) return;
    const Vec& p = reading.pagePoint;
    const Vec q = m_document.localPoint(p, *shape);
    if (handle.kind == Kind::arrowStart || handle.kind == Kind::arrowEnd) {
        const bool start = handle.kind == Kind::arrowStart;
        (start ? arrow->start : arrow->end) = q;
        m_document.updateShapes({*shape});
        bindArrowTerminal(id, start ? ArrowTerminal::start : ArrowTerminal::end, reading.alt, p);
    } else if (handle.kind == Kind::arrowMiddle) {
        const auto [s, e] = terminalPoints(m_document, *shape, m_document.bindingsForArrow(id));
        if (s.x == e.x && s.y == e.y) return;
        const Vec u = Vec{e.x - s.x, e.y - s.y, 1}.unit();
        const Vec m{(s.x + e.x) / 2, (s.y + e.y) / 2, 1};
        double bend = u.x * (q.y - m.y) - u.y * (q.x - m.x);
        if (std::abs(bend) < 4) bend = 0;
        arrow->bend = bend;
        m_document.updateShapes({*shape});
    } else {
        return;
    }
    recordGestureChangeIfChanged();
}

}  // namespace annotation
