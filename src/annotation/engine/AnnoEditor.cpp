#include "annotation/engine/AnnoEditor.h"

#include <algorithm>
#include <cmath>

#include <QString>

namespace annotation {

namespace {

bool finite(const Vec& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

bool finite(const Box& box) {
    return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.w) &&
           std::isfinite(box.h);
}

bool finite(const AnnotationSwatch& swatch) {
    return std::isfinite(swatch.red) && std::isfinite(swatch.green) && std::isfinite(swatch.blue) &&
           std::isfinite(swatch.alpha);
}

// Covers, highlights and magnifiers always work on the picture below them.
bool drawsOnPicture(const AnnoShape& shape) {
    return shape.as<RedactionProps>() || shape.as<HighlightProps>() || shape.as<MagnifierProps>();
}

// Whether the hit test counts the inside of the shape, and its extra margin beyond `m`.
std::pair<bool, double> hitRule(const AnnoShape& shape, double m) {
    if (const auto* geo = shape.as<GeoProps>()) return {geo->fill != AnnoFillStyle::none, m};
    if (const auto* draw = shape.as<DrawProps>()) {
        return {draw->isClosed, draw->marker() ? m + draw->strokeWidth / 2 : m};
    }
    if (shape.as<ArrowProps>()) return {false, m};
    return {true, m};
}

// Whether two boxes share some area (boxes with a negative size are taken as they span).
bool intersects(const Box& a, const Box& b) {
    const double aMinX = std::min(a.minX(), a.maxX()), aMaxX = std::max(a.minX(), a.maxX());
    const double aMinY = std::min(a.minY(), a.maxY()), aMaxY = std::max(a.minY(), a.maxY());
    const double bMinX = std::min(b.minX(), b.maxX()), bMaxX = std::max(b.minX(), b.maxX());
    const double bMinY = std::min(b.minY(), b.maxY()), bMaxY = std::max(b.minY(), b.maxY());
    return aMinX < bMaxX && bMinX < aMaxX && aMinY < bMaxY && bMinY < aMaxY;
}

// Nothing but white space and line breaks, of any script (an ideographic space too).
bool isBlank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

}  // namespace

double AnnoViewport::scale() const {
    if (imageWidth > 0 && imageFrame.w > 0) return imageFrame.w / imageWidth;
    return 1;
}

bool AnnoCurrentStyle::isFinite() const {
    return finite(currentSwatch) && finite(currentMarkerSwatch) &&
           std::isfinite(currentStrokeWidth) && std::isfinite(currentRedactionDensity) &&
           std::isfinite(currentTextFontSize) && std::isfinite(currentMagnifierZoom) &&
           std::isfinite(currentNumberedScale);
}

AnnoEditor::AnnoEditor(AnnoTextMetrics& metrics) : m_document(metrics) {}

bool AnnoEditor::setViewport(const AnnoViewport& viewport) {
    if (!finite(viewport.imageFrame) || !std::isfinite(viewport.imageWidth) ||
        !std::isfinite(viewport.imageHeight)) {
        return false;
    }
    m_viewport = viewport;
    return true;
}

bool AnnoEditor::setCurrentStyle(const AnnoCurrentStyle& style) {
    if (!style.isFinite()) return false;
    m_style = style;
    return true;
}

void AnnoEditor::setSurfaceMapping(std::optional<AnnoSurfaceMapping> mapping) {
    m_surfaceMapping = std::move(mapping);
}

AnnoShapeLayer AnnoEditor::shapeSurface(const AnnoShape& shape) const {
    if (!m_surfaceMapping || drawsOnPicture(shape)) return AnnoShapeLayer::picture;
    return shape.surface();
}

void AnnoEditor::notify() {
    if (m_onChange) m_onChange();
}

// --- tool and selection ---------------------------------------------------------------

void AnnoEditor::setTool(AnnotationTool tool) {
    if (tool == m_tool) return;
    endTextEditing();
    m_tool = tool;
    if (tool != AnnotationTool::select) m_selectedIds.clear();
}

std::vector<AnnoShape> AnnoEditor::selectedShapes() const {
    std::vector<AnnoShape> result;
    for (const AnnoShape& shape : m_document.shapes()) {
        if (m_selectedIds.contains(shape.id)) result.push_back(shape);
    }
    return result;
}

void AnnoEditor::selectAll() {
    m_selectedIds.clear();
    for (const AnnoShape& shape : m_document.shapes()) m_selectedIds.insert(shape.id);
    setTool(AnnotationTool::select);
    notify();
}

void AnnoEditor::clearSelection() {
    if (m_selectedIds.empty()) return;
    m_selectedIds.clear();
    notify();
}

bool AnnoEditor::shapeExists(const AnnoShapeID& id) const {
    return m_document.indexOf(id).has_value();
}

// --- text editing ---------------------------------------------------------------------

void AnnoEditor::setEditingTextObserver(const void* owner, EditingTextObserver observer) {
    m_editingTextObservers[owner] = std::move(observer);
}

void AnnoEditor::removeEditingTextObserver(const void* owner) {
    m_editingTextObservers.erase(owner);
}

void AnnoEditor::notifyEditingTextObservers(const std::optional<AnnoShapeID>& id) {
    // A copy, so an observer may remove itself while it is called.
    const auto observers = m_editingTextObservers;
    for (const auto& [owner, observer] : observers) {
        if (observer) observer(id);
    }
}

void AnnoEditor::beginTextEditing(const AnnoShapeID& id) {
    const std::optional<AnnoShape> shape = m_document.shape(id);
    if (!shape || !shape->as<TextProps>()) return;
    m_editingTextId = id;
    m_textEditStart.reset();
    m_textEditPending = true;
    m_selectedIds = {id};
    notifyEditingTextObservers(id);
    notify();
}

void AnnoEditor::setText(const std::string& text, const AnnoShapeID& id) {
    std::optional<AnnoShape> shape = m_document.shape(id);
    TextProps* props = shape ? shape->as<TextProps>() : nullptr;
    if (!props || props->text == text) return;
    const double oldWidth = m_document.textMetrics().textSize(*props).width;
    TextProps changed = *props;
    changed.text = text;
    const double grown = m_document.textMetrics().textSize(changed).width - oldWidth;
    const double shift = changed.align == TextAlign::middle ? -grown / 2
                         : changed.align == TextAlign::end  ? -grown
                                                            : 0;
    shape->x += shift * std::cos(shape->rotation);
    shape->y += shift * std::sin(shape->rotation);
    *props = std::move(changed);
    // The step of an edit is the document just before its first keystroke (moves made while
    // editing are steps of their own), or before the creation of a new text.
    if (m_textEditPending && m_editingTextId == id) {
        if (m_textEditStart) {
            pushSnapshot(std::move(*m_textEditStart));
        } else {
            pushUndo();
        }
        m_textEditStart.reset();
        m_textEditPending = false;
    }
    m_document.updateShapes({*shape});
    notify();
}

void AnnoEditor::endTextEditing() {
    if (!m_editingTextId) return;
    const AnnoShapeID id = *m_editingTextId;
    m_editingTextId.reset();
    m_caretRequest.reset();
    m_textEditStart.reset();
    m_textEditPending = false;
    if (const auto shape = m_document.shape(id)) {
        if (const auto* text = shape->as<TextProps>(); text && isBlank(text->text)) {
            m_document.removeShapes({id});
            m_selectedIds.erase(id);
        }
    }
    notifyEditingTextObservers(std::nullopt);
    if (m_tool == AnnotationTool::text || m_tool == AnnotationTool::callout) {
        setTool(AnnotationTool::select);
    }
    notify();
}

// --- undo -----------------------------------------------------------------------------

void AnnoEditor::pushSnapshot(AnnoDocument::Snapshot snapshot) {
    m_undoStack.push_back(std::move(snapshot));
    if (m_undoStack.size() > kUndoLimit) m_undoStack.erase(m_undoStack.begin());
    m_redoStack.clear();
}

void AnnoEditor::pushUndo() { pushSnapshot(m_document.snapshot()); }

void AnnoEditor::beginGesture() { m_gestureStart = m_document.snapshot(); }

void AnnoEditor::recordGestureChange() {
    if (!m_gestureStart) return;
    // A new text moved before its first keystroke: its creation and the move are one step,
    // and the typing that follows records its own.
    if (m_textEditStart) {
        pushSnapshot(std::move(*m_textEditStart));
        m_textEditStart.reset();
    } else {
        pushSnapshot(std::move(*m_gestureStart));
    }
    m_gestureStart.reset();
}

void AnnoEditor::recordGestureChangeIfChanged() {
    if (m_gestureStart && m_document.snapshot() != *m_gestureStart) recordGestureChange();
}

void AnnoEditor::undo() {
    if (m_undoStack.empty()) return;
    AnnoDocument::Snapshot restored = std::move(m_undoStack.back());
    m_undoStack.pop_back();
    m_redoStack.push_back(m_document.snapshot());
    m_document.replaceContents(std::move(restored.shapes), std::move(restored.bindings));
    std::erase_if(m_selectedIds, [&](const AnnoShapeID& id) { return !shapeExists(id); });
    finishHistoryStep();
}

void AnnoEditor::redo() {
    if (m_redoStack.empty()) return;
    AnnoDocument::Snapshot restored = std::move(m_redoStack.back());
    m_redoStack.pop_back();
    m_undoStack.push_back(m_document.snapshot());
    m_document.replaceContents(std::move(restored.shapes), std::move(restored.bindings));
    std::erase_if(m_selectedIds, [&](const AnnoShapeID& id) { return !shapeExists(id); });
    finishHistoryStep();
}

void AnnoEditor::finishHistoryStep() {
    // Ending a text being typed tells the change itself: one call either way.
    if (m_editingTextId) {
        endTextEditing();
    } else {
        notify();
    }
}

void AnnoEditor::replaceDocument(std::vector<AnnoShape> shapes,
                                 std::vector<ArrowBinding> bindings) {
    m_document.replaceContents(std::move(shapes), std::move(bindings));
    m_selectedIds.clear();
    m_editingTextId.reset();
    m_caretRequest.reset();
    m_textEditStart.reset();
    m_textEditPending = false;
    m_gestureStart.reset();
    m_interaction = interaction::Idle{};
    m_undoStack.clear();
    m_redoStack.clear();
    notify();
}

// --- queries --------------------------------------------------------------------------

std::optional<AnnoSelectionBounds> AnnoEditor::selectionBounds(
    const std::vector<AnnoShape>& shapes) {
    if (shapes.empty()) return std::nullopt;
    if (shapes.size() == 1) {
        const AnnoShape& shape = shapes.front();
        Geometry2dRef geometry = m_document.geometry(shape.id);
        if (!geometry) geometry = m_document.makeGeometry(shape);
        if (!geometry) return std::nullopt;
        return AnnoSelectionBounds{geometry->bounds(),
                                   Mat::shapeMatrix(shape.x, shape.y, shape.rotation)};
    }
    std::vector<Box> boxes;
    for (const AnnoShape& shape : shapes) {
        if (!shapeExists(shape.id)) continue;
        if (auto box = m_document.pageBounds(shape.id)) boxes.push_back(*box);
    }
    if (boxes.empty()) return std::nullopt;
    return AnnoSelectionBounds{Box::unite(boxes), Mat::identity()};
}

double AnnoEditor::hitTolerance() const { return std::max(4.0, 8.0 / m_viewport.scale()); }

std::optional<AnnoShape> AnnoEditor::hitTest(const std::vector<AnnoShape>& shapes,
                                             const Vec& point) {
    if (!finite(point)) return std::nullopt;
    const double m = hitTolerance();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const Geometry2dRef geometry = m_document.geometry(*it);
        if (!geometry) continue;
        const auto [filled, margin] = hitRule(*it, m);
        if (geometry->hitTest(m_document.localPoint(point, *it), margin, filled)) return *it;
    }
    return std::nullopt;
}

std::optional<AnnoShape> AnnoEditor::hitOnSurface(AnnoShapeLayer surface, const Vec& point) {
    std::vector<AnnoShape> shapes;
    for (const AnnoShape& shape : m_document.shapes()) {
        if (shapeSurface(shape) == surface) shapes.push_back(shape);
    }
    return hitTest(shapes, point);
}

std::optional<AnnoShape> AnnoEditor::hitTest(const PointerInfo& pointer) {
    if (m_surfaceMapping) {
        if (auto hit = hitOnSurface(AnnoShapeLayer::canvas, pointer.canvasPagePoint)) return hit;
        if (pointer.picturePagePoint) {
            return hitOnSurface(AnnoShapeLayer::picture, *pointer.picturePagePoint);
        }
        return std::nullopt;
    }
    if (!pointer.picturePagePoint) return std::nullopt;
    return hitTest(m_document.shapes(), *pointer.picturePagePoint);
}

AnnoPointerHint AnnoEditor::pointerHint(const PointerInfo& pointer) {
    const std::optional<AnnoShape> hit = hitTest(pointer);
    if (m_editingTextId || m_tool == AnnotationTool::select) {
        return hit ? AnnoPointerHint::grab : AnnoPointerHint::plain;
    }
    if ((m_tool == AnnotationTool::text || m_tool == AnnotationTool::callout) && hit &&
        hit->as<TextProps>()) {
        return AnnoPointerHint::grab;
    }
    switch (m_tool) {
        case AnnotationTool::highlight:
        case AnnotationTool::pixelate:
        case AnnotationTool::blur:
        case AnnotationTool::magnifier:
            return pointer.picturePagePoint ? AnnoPointerHint::place : AnnoPointerHint::plain;
        default:
            return AnnoPointerHint::place;
    }
}

std::vector<AnnoShape> AnnoEditor::shapesInBrush(const Box& brush, AnnoShapeLayer surface) {
    std::vector<AnnoShape> result;
    if (!finite(brush)) return result;
    const std::vector<Vec> corners{{brush.x, brush.y, 1},
                                   {brush.x + brush.w, brush.y, 1},
                                   {brush.x + brush.w, brush.y + brush.h, 1},
                                   {brush.x, brush.y + brush.h, 1}};
    for (const AnnoShape& shape : m_document.shapes()) {
        const AnnoShapeLayer own = shapeSurface(shape);
        if (own == surface) {
            const Geometry2dRef geometry = m_document.geometry(shape);
            if (!geometry) continue;
            std::vector<Vec> local =
                Mat::shapeMatrix(shape.x, shape.y, shape.rotation).inverted().apply(corners);
            for (Vec& point : local) point.z = 1;
            if (geometry->overlaps(local)) result.push_back(shape);
        } else if (surface == AnnoShapeLayer::canvas && m_surfaceMapping &&
                   own == AnnoShapeLayer::picture) {
            const auto pageCorners = m_document.pageCorners(shape.id);
            if (!pageCorners || !m_surfaceMapping->pictureToCanvas) continue;
            std::vector<Vec> mapped;
            for (const Vec& corner : *pageCorners) {
                const std::optional<Vec> onCanvas = m_surfaceMapping->pictureToCanvas(corner);
                if (!onCanvas || !finite(*onCanvas)) break;
                mapped.push_back(*onCanvas);
            }
            if (mapped.size() == 4 && intersects(Box::fromPoints(mapped), brush)) {
                result.push_back(shape);
            }
        }
    }
    return result;
}

}  // namespace annotation
