// Pointer input, wheel and pinch of the editor canvas, and its cursor.

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/WindowFrames.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/engine/view/AnnoTextEditorOverlay.h"
#include "ui/widgets/EditorKeyMonitor.h"

namespace annotation {

namespace {

QCursor systemCursor(AnnotationCanvasCursor cursor) {
    switch (cursor) {
    case AnnotationCanvasCursor::arrow: return Qt::ArrowCursor;
    case AnnotationCanvasCursor::placement: return annotationCrosshairCursor();
    case AnnotationCanvasCursor::openHand: return Qt::OpenHandCursor;
    case AnnotationCanvasCursor::closedHand: return Qt::ClosedHandCursor;
    case AnnotationCanvasCursor::text: return Qt::IBeamCursor;
    }
    return Qt::ArrowCursor;
}

// Scrolling and pinching reach the rest of the window while a text is typed into: a mark's
// text edited in place, or any text field.
bool isTyping() {
    const QWidget* focus = QApplication::focusWidget();
    if (ui::isTextInput(focus)) return true;
    for (; focus; focus = focus->parentWidget()) {
        if (qobject_cast<const AnnoTextEditorOverlay*>(focus)) return true;
    }
    return false;
}

}  // namespace

void AnnotationCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    m_dragStart = event->position();
    press(event->position());
}

// The second press of a double click is one more press; the model counts the clicks.
void AnnotationCanvas::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void AnnotationCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragStart && !(event->buttons() & Qt::LeftButton)) endDrag();  // its release was lost
    if (!m_dragStart) {
        hover(event->position());
        return;
    }
    if (!m_hasActiveInteraction) {
        press(*m_dragStart);
        if (!m_hasActiveInteraction) return;
    }
    m_dragPoint = event->position();
    move(event->position());
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragStart) return;
    m_dragStart.reset();
    release(event->position());
}

void AnnotationCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hoveredPointer.reset();
    applyCursor(AnnotationCanvasCursor::arrow);
}

void AnnotationCanvas::press(QPointF location) {
    const CanvasPass& pass = *m_pass;
    AnnoEditor& engine = m_model.engine();
    engine.setSurfaceMapping(pass.surfaceMapping);
    const QRectF frame = pass.frameGeometry.imageRect;
    const std::optional<QPointF> plane = pass.planePoint(location);
    const AnnoPointerHint intent = m_model.hoverHint(plane, location, frame);
    const bool inScene = pass.sceneFrame.contains(location);
    if (intent == AnnoPointerHint::place && !inScene) return;
    if (intent != AnnoPointerHint::grab && !plane && !inScene) {
        // A click away ends the typing of a text.
        if (engine.editingTextId()) {
            engine.endTextEditing();
            m_model.adoptEngineTool();
            refresh();
        }
        return;
    }
    m_hasActiveInteraction = true;
    m_dragPoint = location;
    if (onEditorAction) onEditorAction();
    m_model.beginPress(plane, location, frame);
    move(location);
}

void AnnotationCanvas::move(QPointF location) {
    const std::optional<QPointF> plane = m_pass->unproject(location);
    if (!m_model.isCropping()) m_model.dragPress(plane, location, m_pass->frameGeometry.imageRect);
    refresh();
    chooseCursor({location, plane});
}

void AnnotationCanvas::release(QPointF location) {
    if (!m_hasActiveInteraction) return;
    const std::optional<QPointF> plane = m_pass->unproject(location);
    if (!m_model.isCropping()) m_model.endPress(plane, location, m_pass->frameGeometry.imageRect);
    m_hasActiveInteraction = false;
    refresh();
    chooseCursor({location, plane});
}

void AnnotationCanvas::endDrag() {
    m_dragStart.reset();
    release(m_dragPoint);
}

void AnnotationCanvas::hover(QPointF location) {
    const CanvasPass& pass = *m_pass;
    const CanvasPointer pointer{location, pass.planePoint(location)};
    m_model.engine().setSurfaceMapping(pass.surfaceMapping);
    m_hoveredPointer = pointer;
    chooseCursor(pointer);
}

void AnnotationCanvas::chooseCursor(const CanvasPointer& pointer) {
    const CanvasPass& pass = *m_pass;
    const QRectF frame = pass.frameGeometry.imageRect;
    AnnotationCanvasCursor cursor = AnnotationCanvasCursor::arrow;
    if (m_model.isCropping()) {
        cursor = AnnotationCanvasCursor::arrow;
    } else if (m_model.liveText().isActive()) {
        const double width = m_model.imageSize().width();
        if (width > 0 && frame.width() > 0) {
            const double k = frame.width() / width;
            const QPointF picture = (pointer.screen - frame.topLeft()) / k;
            if (m_model.liveText().lineAt(picture, 4 / k)) cursor = AnnotationCanvasCursor::text;
        }
    } else if (m_hasActiveInteraction) {
        cursor = isSettleBlockingInteraction(m_model.engine().interaction())
                     ? AnnotationCanvasCursor::closedHand
                     : AnnotationCanvasCursor::placement;
    } else {
        switch (m_model.hoverHint(pointer.plane, pointer.screen, frame)) {
        case AnnoPointerHint::grab: cursor = AnnotationCanvasCursor::openHand; break;
        case AnnoPointerHint::place:
            cursor = pass.sceneFrame.contains(pointer.screen) ? AnnotationCanvasCursor::placement
                                                              : AnnotationCanvasCursor::arrow;
            break;
        case AnnoPointerHint::plain: break;
        }
    }
    applyCursor(cursor);
}

void AnnotationCanvas::setTakesPointerInput(bool takes) {
    if (takes == takesPointerInput()) return;
    setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
    if (takes) return;
    endDrag();
    m_hoveredPointer.reset();
    applyCursor(AnnotationCanvasCursor::arrow);
}

void AnnotationCanvas::applyCursor(AnnotationCanvasCursor cursor) {
    if (cursor == m_currentCursor) return;
    m_currentCursor = cursor;
    setCursor(systemCursor(cursor));
}

void AnnotationCanvas::wheelEvent(QWheelEvent* event) {
    if (!window()->isActiveWindow() || isTyping()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_pinching) return;
    const bool precise = !event->pixelDelta().isNull();
    if (m_suppressScrollMomentum) {
        if (event->phase() == Qt::ScrollMomentum || (event->phase() != Qt::ScrollBegin && precise)) {
            return;
        }
        m_suppressScrollMomentum = false;
    }
    // Pixel-like deltas: a wheel notch (angle 120) counts as 40.
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 3;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // X11 turns Alt+wheel into a sideways scroll; the zoom reads either.
        const double dy = delta.y() != 0 ? delta.y() : delta.x();
        m_model.zoomCanvas(wheelZoomFactor(dy), event->position());
        return;
    }
    AnnotationCanvasViewport viewport = m_model.canvasViewport();
    viewport.pan(delta.x(), delta.y());
    m_model.setCanvasViewport(viewport);
}

bool AnnotationCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture &&
        pinchGesture(static_cast<QNativeGestureEvent*>(event))) {
        return true;
    }
    return QWidget::event(event);
}

bool AnnotationCanvas::pinchGesture(QNativeGestureEvent* event) {
    const auto begin = [&] {
        if (!window()->isActiveWindow() || isTyping() || !rect().contains(event->position().toPoint())) {
            return false;
        }
        m_pinching = true;
        m_pinchMagnification = 0;
        m_suppressScrollMomentum = true;
        m_model.beginCanvasPinch(m_pass->viewport, event->position());
        return true;
    };
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture: return begin();
    case Qt::ZoomNativeGesture: {
        if (!m_pinching && !begin()) return false;
        m_pinchMagnification += event->value();
        AnnotationCanvasViewport viewport = m_model.canvasViewport();
        viewport.updatePinch(pinchFactor(m_pinchMagnification));
        m_model.setCanvasViewport(viewport);
        return true;
    }
    case Qt::EndNativeGesture:
        if (!m_pinching) return true;
        m_pinching = false;
        m_model.endCanvasPinch();
        return true;
    default: return false;
    }
}

}  // namespace annotation
