// The pointer gestures of the editor: creating marks with the drawing tools, pressing, moving
// and brushing with the select tool.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/Geometry2d.h"

namespace annotation {

namespace {

bool finitePointer(const Vec& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

bool finitePointer(const PointerInfo& pointer) {
    return finitePointer(pointer.screenPoint) && finitePointer(pointer.pagePoint) &&
           std::isfinite(pointer.pressure) && finitePointer(pointer.canvasScreenPoint) &&
           finitePointer(pointer.canvasPagePoint) &&
           (!pointer.pictureScreenPoint || finitePointer(*pointer.pictureScreenPoint)) &&
           (!pointer.picturePagePoint || finitePointer(*pointer.picturePagePoint));
}

bool drawsOnPicture(AnnotationTool tool) {
    return tool == AnnotationTool::highlight || tool == AnnotationTool::pixelate ||
           tool == AnnotationTool::blur || tool == AnnotationTool::magnifier;
}

// The size of a box-like mark (geo, cover, highlight, magnifier).
std::optional<std::pair<double, double>> boxSize(const AnnoShape& shape) {
    if (const auto* p = shape.as<GeoProps>()) return std::pair(p->w, p->h);
    if (const auto* p = shape.as<RedactionProps>()) return std::pair(p->w, p->h);
    if (const auto* p = shape.as<HighlightProps>()) return std::pair(p->w, p->h);
    if (const auto* p = shape.as<MagnifierProps>()) return std::pair(p->w, p->h);
    return std::nullopt;
}

void setBoxSize(AnnoShape& shape, double w, double h) {
    w = std::max(1.0, w);
    h = std::max(1.0, h);
    auto set = [&](auto* p) {
        if (p) {
            p->w = w;
            p->h = h;
        }
    };
    set(shape.as<GeoProps>());
    set(shape.as<RedactionProps>());
    set(shape.as<HighlightProps>());
    set(shape.as<MagnifierProps>());
}

double pointerDistanceSquared(const Vec& a, const Vec& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

std::optional<PointerInfo> AnnoEditor::reading(const PointerInfo& pointer,
                                               AnnoShapeLayer surface) const {
    PointerInfo read = pointer;
    if (surface == AnnoShapeLayer::canvas) {
        read.screenPoint = pointer.canvasScreenPoint;
        read.pagePoint = pointer.canvasPagePoint;
        return read;
    }
    if (!pointer.picturePagePoint) return std::nullopt;
    read.screenPoint = pointer.pictureScreenPoint.value_or(pointer.screenPoint);
    read.pagePoint = *pointer.picturePagePoint;
    return read;
}

std::int64_t AnnoEditor::nextNumberedValue() const {
    if (m_numberedStartValue) return *m_numberedStartValue;
    std::optional<std::int64_t> largest;
    for (const AnnoShape& shape : m_document.shapes()) {
        if (const auto* p = shape.as<NumberedProps>()) {
            largest = std::max(largest.value_or(p->value), p->value);
        }
    }
    // Stored values are outside input: never step past the largest integer.
    if (!largest) return 1;
    return *largest == std::numeric_limits<std::int64_t>::max() ? *largest : *largest + 1;
}

void AnnoEditor::renumberNumberedShapes() {
    std::vector<AnnoShape> changed;
    std::int64_t next = 1;
    for (const AnnoShape& shape : m_document.shapes()) {
        const auto* p = shape.as<NumberedProps>();
        if (!p) continue;
        if (p->value != next) {
            AnnoShape updated = shape;
            updated.as<NumberedProps>()->value = next;
            changed.push_back(std::move(updated));
        }
        ++next;
    }
    if (changed.empty()) return;
    pushUndo();
    m_document.updateShapes(changed);
    m_numberedStartValue.reset();
    notify();
}

// --- pointer-down ---------------------------------------------------------------------

void AnnoEditor::pointerDown(const PointerInfo& pointer) {
    if (!finitePointer(pointer)) return;
    m_gestureStart.reset();
    const std::optional<AnnoShape> hit = hitTest(pointer);
    if (m_editingTextId && (!hit || hit->id != *m_editingTextId)) endTextEditing();
    if (hit && hit->as<TextProps>()) {
        const std::optional<PointerInfo> read = reading(pointer, shapeSurface(*hit));
        if (read && pressText(*read, *hit)) {
            notify();
            return;
        }
    }
    if (m_tool == AnnotationTool::select) {
        pressWithSelect(pointer);
    } else {
        createShape(pointer);
    }
}

void AnnoEditor::createShape(const PointerInfo& pointer) {
    bool outside = false;
    if (drawsOnPicture(m_tool)) {
        if (!pointer.picturePagePoint) return;
    } else {
        const Vec* p = pointer.picturePagePoint ? &*pointer.picturePagePoint : nullptr;
        outside = !p || !(p->x >= 0 && p->x < m_viewport.imageWidth && p->y >= 0 &&
                          p->y < m_viewport.imageHeight);
    }
    m_newShapeLayer = outside ? AnnoShapeLayer::canvas : AnnoShapeLayer::picture;
    const AnnoShapeLayer surface =
        m_surfaceMapping && outside ? AnnoShapeLayer::canvas : AnnoShapeLayer::picture;
    const std::optional<PointerInfo> read = reading(pointer, surface);
    if (!read) return;
    m_interactionSurface = surface;
    const Vec p{read->pagePoint.x, read->pagePoint.y, 1};

    const double longSide = std::max(m_viewport.imageWidth, m_viewport.imageHeight);
    const AnnoCurrentStyle& style = m_style;
    const double stroke = longSide == 0 ? style.currentStrokeWidth
                                        : std::max(1.0, style.currentStrokeWidth * longSide / 900);

    beginGesture();
    AnnoShape shape{.id = AnnoShapeID::make(), .x = p.x, .y = p.y, .rotation = 0, .opacity = 1};
    if (m_newShapeLayer == AnnoShapeLayer::canvas) shape.layer = AnnoShapeLayer::canvas;
    const AnnoShapeID id = shape.id;

    switch (m_tool) {
        case AnnotationTool::rectangle:
        case AnnotationTool::filledRectangle:
        case AnnotationTool::ellipse: {
            const bool ellipse = m_tool == AnnotationTool::ellipse;
            shape.kind = GeoProps{
                .geo = ellipse ? GeoKind::ellipse : GeoKind::rectangle,
                .w = 1,
                .h = 1,
                .swatch = style.currentSwatch,
                .strokeWidth = stroke,
                .fill = m_tool == AnnotationTool::filledRectangle ? AnnoFillStyle::solid
                                                                  : AnnoFillStyle::none,
                .dash = style.currentDash,
                .cornerRadius =
                    !ellipse && style.currentBoxRounded ? std::max(6.0, 0.014 * longSide) : 0};
            break;
        }
        case AnnotationTool::highlight:
            shape.kind = HighlightProps{.w = 1, .h = 1};
            break;
        case AnnotationTool::pixelate:
        case AnnotationTool::blur:
            shape.kind =
                RedactionProps{.kind = m_tool == AnnotationTool::blur ? RedactionKind::blur
                                                                      : RedactionKind::pixelate,
                               .w = 1,
                               .h = 1,
                               .density = style.currentRedactionDensity};
            break;
        case AnnotationTool::magnifier:
            shape.kind = MagnifierProps{.w = 1,
                                        .h = 1,
                                        .zoom = style.currentMagnifierZoom,
                                        .swatch = AnnotationSwatch::defaultWhite()};
            break;
        case AnnotationTool::line:
        case AnnotationTool::arrow: {
            const bool line = m_tool == AnnotationTool::line;
            shape.kind =
                ArrowProps{.start = {0, 0, 1},
                           .end = {0, 0, 1},
                           .bend = 0,
                           .arrowheadStart = line ? Arrowhead::none : style.currentArrowheadStart,
                           .arrowheadEnd = line ? Arrowhead::none : style.currentArrowheadEnd,
                           .swatch = style.currentSwatch,
                           .strokeWidth = stroke,
                           .dash = style.currentDash};
            m_document.addShape(std::move(shape));
            bindArrowTerminal(id, ArrowTerminal::start, pointer.alt, p);
            m_interaction = interaction::CreatingArrow{id};
            notify();
            return;
        }
        case AnnotationTool::freehand:
        case AnnotationTool::marker: {
            const bool marker = m_tool == AnnotationTool::marker;
            DrawProps draw{.points = {{0, 0, pointer.isPen ? pointer.pressure : 0.5}},
                           .isComplete = false,
                           .isPen = pointer.isPen,
                           .isClosed = false,
                           .swatch = marker ? style.currentMarkerSwatch : style.currentSwatch,
                           .strokeWidth = marker ? 4.5 * stroke : stroke};
            if (marker) draw.isMarker = true;
            shape.kind = std::move(draw);
            m_document.addShape(std::move(shape));
            m_interaction = interaction::Drawing{id, p};
            notify();
            return;
        }
        case AnnotationTool::numberedCircle: {
            const double d = std::max(24.0, longSide * style.currentNumberedScale);
            const std::int64_t value = nextNumberedValue();
            shape.kind =
                NumberedProps{.value = value, .diameter = d, .swatch = style.currentSwatch};
            shape.x = p.x - d / 2;
            shape.y = p.y - d / 2;
            if (m_numberedStartValue) m_numberedStartValue = value + 1;
            m_document.addShape(std::move(shape));
            recordGestureChange();
            m_selectedIds = {id};
            m_interaction = interaction::Idle{};
            notify();
            return;
        }
        case AnnotationTool::text:
        case AnnotationTool::callout: {
            TextProps text{.text = "",
                           .swatch = style.currentSwatch,
                           .fontSize = style.currentTextFontSize,
                           .fontFamily = style.currentFontFamily,
                           .isBold = style.currentTextIsBold,
                           .isItalic = style.currentTextIsItalic,
                           .isUnderline = style.currentTextIsUnderline,
                           .align = style.currentTextAlign,
                           .w = 16,
                           .autoSize = true};
            if (m_tool == AnnotationTool::callout) text.isCallout = true;
            const TextSize size = m_document.textMetrics().textSize(text);
            shape.x = text.align == TextAlign::middle ? p.x - size.width / 2
                      : text.align == TextAlign::end  ? p.x - size.width
                                                      : p.x;
            shape.y = p.y - size.height / 2;
            shape.kind = std::move(text);
            m_document.addShape(std::move(shape));
            m_selectedIds = {id};
            beginTextEditing(id);
            // The creation becomes an undo step with the first keystroke; a text left empty
            // goes when editing ends and leaves no step behind.
            m_textEditStart = std::move(m_gestureStart);
            m_gestureStart.reset();
            return;
        }
        case AnnotationTool::select:
            return;
    }
    m_document.addShape(std::move(shape));
    m_interaction = interaction::CreatingGeo{id, p};
    notify();
}

bool AnnoEditor::pressText(const PointerInfo& read, const AnnoShape& hit) {
    const bool editingThis = m_editingTextId == hit.id;
    const std::pair own(read.clickCount, read.shift);
    const std::pair plain(1, false);
    std::optional<std::pair<int, bool>> caret;
    if (m_tool == AnnotationTool::text) {
        caret = editingThis ? own : plain;
    } else if (m_tool == AnnotationTool::select && read.clickCount >= 2 && !read.shift) {
        // A double click on a handle of the selection drags the handle instead.
        const bool onHandle =
            selectionSurface() == shapeSurface(hit) && handle(read.screenPoint).has_value();
        if (editingThis) {
            caret = own;
        } else if (!onHandle) {
            caret = plain;
        }
    } else if (editingThis) {
        caret = own;
    } else if (m_tool == AnnotationTool::callout) {
        caret = plain;
    }
    if (!caret) return false;
    m_interaction = interaction::PressingText{
        hit.id, read, AnnoCaretRequest{hit.id, read.pagePoint, caret->first, caret->second}};
    m_selectedIds = {hit.id};
    m_interactionSurface = shapeSurface(hit);
    return true;
}

void AnnoEditor::pressWithSelect(const PointerInfo& pointer) {
    auto startTranslating = [&](const PointerInfo& press, AnnoShapeLayer surface) {
        beginGesture();
        m_interactionSurface = surface;
        std::unordered_map<AnnoShapeID, Vec> initial;
        for (const AnnoShape& shape : selectedShapes()) initial[shape.id] = {shape.x, shape.y, 1};
        m_interaction = interaction::Translating{press, std::move(initial)};
    };

    if (const std::optional<AnnoShapeLayer> surface = selectionSurface()) {
        const std::optional<PointerInfo> read = reading(pointer, *surface);
        const std::optional<AnnoSelectionHandle> pressed =
            read ? handle(read->screenPoint) : std::nullopt;
        if (pressed) {
            if (const auto bounds = selectionBounds(selectedShapes())) {
                m_interactionSurface = *surface;
                beginHandleDrag(*pressed, *bounds, *read);
                notify();
                return;
            }
        }
    }

    if (const std::optional<AnnoShape> hit = hitTest(pointer)) {
        const AnnoShapeLayer surface = shapeSurface(*hit);
        if (const std::optional<PointerInfo> read = reading(pointer, surface)) {
            if (pointer.shift) {
                if (!m_selectedIds.erase(hit->id)) m_selectedIds.insert(hit->id);
            } else if (!m_selectedIds.contains(hit->id)) {
                m_selectedIds = {hit->id};
            }
            if (!m_selectedIds.empty()) startTranslating(*read, surface);
            notify();
            return;
        }
    }

    const std::vector<AnnoShape> selected = selectedShapes();
    if (selected.size() > 1 || (selected.size() == 1 && !selected.front().as<ArrowProps>())) {
        for (const AnnoShapeLayer surface : {AnnoShapeLayer::canvas, AnnoShapeLayer::picture}) {
            const std::optional<PointerInfo> read = reading(pointer, surface);
            if (!read) continue;
            std::vector<AnnoShape> onSurface;
            for (const AnnoShape& shape : selected) {
                if (shapeSurface(shape) == surface) onSurface.push_back(shape);
            }
            const std::optional<AnnoSelectionBounds> bounds = selectionBounds(onSurface);
            if (!bounds) continue;
            const Box& b = bounds->box;
            const std::vector<Vec> quad =
                bounds->transform.apply(std::vector<Vec>{{b.x, b.y, 1},
                                                         {b.x + b.w, b.y, 1},
                                                         {b.x + b.w, b.y + b.h, 1},
                                                         {b.x, b.y + b.h, 1}});
            if (pointInPolygon(read->pagePoint, quad)) {
                startTranslating(*read, surface);
                notify();
                return;
            }
        }
    }

    const AnnoShapeLayer surface =
        m_surfaceMapping ? AnnoShapeLayer::canvas : AnnoShapeLayer::picture;
    const std::optional<PointerInfo> read = reading(pointer, surface);
    if (!read) return;
    m_interactionSurface = surface;
    if (!pointer.shift) m_selectedIds.clear();
    m_interaction = interaction::Brushing{read->pagePoint};
    m_brush = Box{read->pagePoint.x, read->pagePoint.y, 0, 0};
    notify();
}

// --- pointer-move ---------------------------------------------------------------------

void AnnoEditor::translateSelection(const PointerInfo& press,
                                    const std::unordered_map<AnnoShapeID, Vec>& initial,
                                    const PointerInfo& pointer) {
    // Axis lock: the smaller movement on the gesture's surface is dropped (ties keep y).
    bool dropX = false;
    bool dropY = false;
    if (pointer.shift) {
        std::optional<Vec> from, to;
        if (m_interactionSurface == AnnoShapeLayer::canvas) {
            from = press.canvasPagePoint;
            to = pointer.canvasPagePoint;
        } else if (press.picturePagePoint && pointer.picturePagePoint) {
            from = press.picturePagePoint;
            to = pointer.picturePagePoint;
        }
        if (from && to) {
            const double dx = to->x - from->x;
            const double dy = to->y - from->y;
            (std::abs(dy) < std::abs(dx) ? dropY : dropX) = true;
        }
    }
    auto locked = [&](double dx, double dy) {
        return std::pair(dropX ? 0.0 : dx, dropY ? 0.0 : dy);
    };

    std::optional<std::pair<double, double>> pictureDelta;
    if (press.picturePagePoint && pointer.picturePagePoint) {
        auto [dx, dy] = locked(pointer.picturePagePoint->x - press.picturePagePoint->x,
                               pointer.picturePagePoint->y - press.picturePagePoint->y);
        std::vector<Box> lenses;
        for (const auto& [id, start] : initial) {
            const std::optional<AnnoShape> shape = m_document.shape(id);
            if (!shape || !shape->as<MagnifierProps>()) continue;
            if (std::optional<Box> box = m_document.pageBounds(id)) {
                box->x += start.x - shape->x;
                box->y += start.y - shape->y;
                lenses.push_back(*box);
            }
        }
        pictureDelta = clampDeltaToLens(lenses, dx, dy);
    }
    const auto canvasDelta = locked(pointer.canvasPagePoint.x - press.canvasPagePoint.x,
                                    pointer.canvasPagePoint.y - press.canvasPagePoint.y);

    std::vector<AnnoShape> moved;
    for (const auto& [id, start] : initial) {
        std::optional<AnnoShape> shape = m_document.shape(id);
        if (!shape) continue;
        std::optional<std::pair<double, double>> delta =
            shapeSurface(*shape) == AnnoShapeLayer::canvas ? std::optional(canvasDelta)
                                                           : pictureDelta;
        if (!delta) continue;
        const double x = start.x + delta->first;
        const double y = start.y + delta->second;
        if (x == shape->x && y == shape->y) continue;
        shape->x = x;
        shape->y = y;
        moved.push_back(std::move(*shape));
    }
    if (moved.empty()) return;
    recordGestureChange();
    m_document.updateShapes(moved);
}

void AnnoEditor::pointerMove(const PointerInfo& pointer) {
    if (!finitePointer(pointer)) return;
    if (auto* translating = std::get_if<interaction::Translating>(&m_interaction)) {
        translateSelection(translating->press, translating->initial, pointer);
        notify();
        return;
    }
    const std::optional<PointerInfo> read = reading(pointer, m_interactionSurface);
    if (!read || std::holds_alternative<interaction::Idle>(m_interaction)) return;
    const Vec g{read->pagePoint.x, read->pagePoint.y, 1};

    if (const auto* pressing = std::get_if<interaction::PressingText>(&m_interaction)) {
        const double dx = read->screenPoint.x - pressing->press.screenPoint.x;
        const double dy = read->screenPoint.y - pressing->press.screenPoint.y;
        if (dx * dx + dy * dy <= 9) return;
        // Dragged beyond 3 points: the press moves the text instead of editing it.
        const AnnoShapeID id = pressing->id;
        const PointerInfo press = pressing->press;
        if (m_editingTextId != id) {
            if (m_tool == AnnotationTool::text || m_tool == AnnotationTool::callout) {
                setTool(AnnotationTool::select);
            }
            m_selectedIds = {id};
        }
        beginGesture();
        std::unordered_map<AnnoShapeID, Vec> initial;
        if (const std::optional<AnnoShape> shape = m_document.shape(id)) {
            initial[id] = {shape->x, shape->y, 1};
        }
        m_interaction = interaction::Translating{press, initial};
        translateSelection(press, initial, pointer);
    } else if (const auto* resizing = std::get_if<interaction::Resizing>(&m_interaction)) {
        resizeSelection(resizing->handle, resizing->bounds, resizing->initial, *read);
    } else if (const auto* rotating = std::get_if<interaction::Rotating>(&m_interaction)) {
        rotateSelection(rotating->initial, *read, rotating->center, rotating->startAngle);
    } else if (const auto* dragging =
                   std::get_if<interaction::DraggingArrowHandle>(&m_interaction)) {
        dragArrowHandle(dragging->id, dragging->handle, *read);
    } else if (const auto* drawing = std::get_if<interaction::Drawing>(&m_interaction)) {
        std::optional<AnnoShape> shape = m_document.shape(drawing->id);
        DrawProps* draw = shape ? shape->as<DrawProps>() : nullptr;
        if (!draw) return;
        const Vec d{g.x - drawing->origin.x, g.y - drawing->origin.y,
                    pointer.isPen ? pointer.pressure : 0.5};
        if (draw->marker() && pointer.shift && !draw->points.empty()) {
            draw->points = {draw->points.front(), d};
        } else if (draw->points.empty() || pointerDistanceSquared(draw->points.back(), d) >= 0.25) {
            draw->points.push_back(d);
        } else {
            return;
        }
        m_document.updateShapes({*shape});
    } else if (const auto* creating = std::get_if<interaction::CreatingGeo>(&m_interaction)) {
        std::optional<AnnoShape> shape = m_document.shape(creating->id);
        if (!shape || !boxSize(*shape)) return;
        const bool magnifier = shape->as<MagnifierProps>() != nullptr;
        const std::optional<Box> lens = magnifier ? lensRect() : std::nullopt;
        Vec o = creating->origin;
        if (lens) {
            o.x = std::clamp(o.x, lens->minX(), std::max(lens->minX(), lens->maxX()));
            o.y = std::clamp(o.y, lens->minY(), std::max(lens->minY(), lens->maxY()));
        }
        double w = std::abs(g.x - o.x);
        double h = std::abs(g.y - o.y);
        if (pointer.shift || magnifier) {
            double s = std::max(w, h);
            if (lens) {
                s = std::min(s, g.x < o.x ? o.x - lens->minX() : lens->maxX() - o.x);
                s = std::min(s, g.y < o.y ? o.y - lens->minY() : lens->maxY() - o.y);
            }
            shape->x = g.x < o.x ? o.x - s : o.x;
            shape->y = g.y < o.y ? o.y - s : o.y;
            w = h = s;
        } else {
            shape->x = std::min(g.x, o.x);
            shape->y = std::min(g.y, o.y);
        }
        setBoxSize(*shape, w, h);
        m_document.updateShapes({*shape});
    } else if (const auto* creating = std::get_if<interaction::CreatingArrow>(&m_interaction)) {
        std::optional<AnnoShape> shape = m_document.shape(creating->id);
        ArrowProps* arrow = shape ? shape->as<ArrowProps>() : nullptr;
        if (!arrow) return;
        const Vec local = m_document.localPoint(g, *shape);
        if (pointer.shift && (local.x != arrow->start.x || local.y != arrow->start.y)) {
            const double length = arrow->start.distance(local);
            const double step = std::numbers::pi / 12;
            const double angle = std::round(arrow->start.angle(local) / step) * step;
            arrow->end = {arrow->start.x + length * std::cos(angle),
                          arrow->start.y + length * std::sin(angle), arrow->start.z};
        } else {
            arrow->end = local;
        }
        if (m_style.currentArrowCurved) arrow->bend = 0.2 * arrow->start.distance(arrow->end);
        m_document.updateShapes({*shape});
        bindArrowTerminal(creating->id, ArrowTerminal::end, pointer.alt, g);
    } else if (const auto* brushing = std::get_if<interaction::Brushing>(&m_interaction)) {
        m_brush = Box::fromPoints({brushing->origin, g});
    }
    notify();
}

// --- pointer-up -----------------------------------------------------------------------

void AnnoEditor::pointerUp(const PointerInfo& pointer) {
    if (!finitePointer(pointer)) return;
    const PointerInfo read = reading(pointer, m_interactionSurface).value_or(pointer);
    const double longSide = std::max(m_viewport.imageWidth, m_viewport.imageHeight);

    if (const auto* drawing = std::get_if<interaction::Drawing>(&m_interaction)) {
        std::optional<AnnoShape> shape = m_document.shape(drawing->id);
        if (DrawProps* draw = shape ? shape->as<DrawProps>() : nullptr) {
            draw->isComplete = true;
            const double reach = 2 * draw->strokeWidth;
            if (!draw->marker() && draw->points.size() > 3 &&
                pointerDistanceSquared(draw->points.back(), draw->points.front()) < reach * reach) {
                draw->isClosed = true;
            }
            const Vec first = draw->points.empty() ? Vec{0, 0, 1} : draw->points.front();
            if (first.x != 0 || first.y != 0) {
                for (Vec& point : draw->points) {
                    point.x -= first.x;
                    point.y -= first.y;
                }
                shape->x += first.x;
                shape->y += first.y;
            }
            const bool keep = draw->points.size() >= 2;
            m_document.updateShapes({*shape});
            // A click leaves nothing, and no undo step either.
            if (keep) {
                recordGestureChange();
            } else {
                m_document.removeShapes({drawing->id});
            }
        }
    } else if (const auto* creating = std::get_if<interaction::CreatingGeo>(&m_interaction)) {
        const AnnoShapeID id = creating->id;
        std::optional<AnnoShape> shape = m_document.shape(id);
        if (shape) {
            const bool magnifier = shape->as<MagnifierProps>() != nullptr;
            const auto size = boxSize(*shape);
            if (size && size->first <= 2 && size->second <= 2) {
                const double s =
                    magnifier ? std::max(0.16 * longSide, 96.0) : std::max(0.08 * longSide, 48.0);
                shape->x -= s / 2;
                shape->y -= s / 2;
                setBoxSize(*shape, s, s);
                m_document.updateShapes({*shape});
            }
            if (magnifier) fitMagnifierToLens(id);
            recordGestureChange();
            m_selectedIds = {id};
            setTool(AnnotationTool::select);
        }
    } else if (const auto* creating = std::get_if<interaction::CreatingArrow>(&m_interaction)) {
        const AnnoShapeID id = creating->id;
        const std::optional<AnnoShape> shape = m_document.shape(id);
        if (const ArrowProps* arrow = shape ? shape->as<ArrowProps>() : nullptr) {
            if (pointerDistanceSquared(arrow->start, arrow->end) < 16) {
                m_document.removeShapes({id});
            } else {
                recordGestureChange();
                m_selectedIds = {id};
                setTool(AnnotationTool::select);
            }
        }
    } else if (const auto* translating = std::get_if<interaction::Translating>(&m_interaction)) {
        // The editing view follows a text moved while it is edited.
        if (m_editingTextId && translating->initial.contains(*m_editingTextId)) {
            m_caretRequest = AnnoCaretRequest{*m_editingTextId, std::nullopt, 1, false};
        }
    } else if (const auto* pressing = std::get_if<interaction::PressingText>(&m_interaction)) {
        const interaction::PressingText pressed = *pressing;
        if (m_editingTextId != pressed.id) beginTextEditing(pressed.id);
        if (m_editingTextId == pressed.id) m_caretRequest = pressed.caret;
    } else if (const auto* brushing = std::get_if<interaction::Brushing>(&m_interaction)) {
        const Box box = Box::fromPoints({brushing->origin, read.pagePoint});
        if (!pointer.shift) m_selectedIds.clear();
        for (const AnnoShape& shape : shapesInBrush(box, m_interactionSurface)) {
            m_selectedIds.insert(shape.id);
        }
    }
    m_gestureStart.reset();
    m_interaction = interaction::Idle{};
    m_brush.reset();
    m_hintedBindingId.reset();
    notify();
}

}  // namespace annotation
