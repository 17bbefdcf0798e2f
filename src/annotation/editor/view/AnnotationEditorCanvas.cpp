#include "annotation/editor/view/AnnotationEditorCanvas.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/engine/view/AnnoCanvasView.h"
#include "ui/DesignTokens.h"

namespace annotation {

namespace {
constexpr double kInsetX = 44;
constexpr double kInsetY = 28;
}  // namespace

AnnotationEditorCanvas::AnnotationEditorCanvas(AnnotationEditorModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_marks(new AnnoCanvasView(this)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        switch (property) {
        case EditorProperty::revision:
        case EditorProperty::previewImage:
        case EditorProperty::imageSize:
        case EditorProperty::selectedTool: refresh(); break;
        default: break;
        }
    });
}

AnnotationEditorCanvas::~AnnotationEditorCanvas() { m_marks->dismantle(); }

QRectF AnnotationEditorCanvas::imageFrame() const {
    const QSizeF picture = m_model.imageSize();
    if (!(picture.width() > 0) || !(picture.height() > 0)) return {};
    const QRectF room = QRectF(rect()).adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
    if (room.width() <= 0 || room.height() <= 0) return {};
    const double scale = std::min({room.width() / picture.width(), room.height() / picture.height(), 1.0});
    const QSizeF shown = picture * scale;
    return {room.center().x() - shown.width() / 2, room.center().y() - shown.height() / 2, shown.width(),
            shown.height()};
}

void AnnotationEditorCanvas::refresh() {
    m_marks->setGeometry(rect());
    AnnoCanvasInputs inputs;
    inputs.editor = &m_model.engine();
    if (!m_model.previewImage().isNull()) inputs.sourceImage = m_model.previewImage();
    inputs.imageFrame = imageFrame();
    inputs.imageSize = m_model.imageSize();
    m_marks->apply(inputs);
    m_marks->syncTextOverlay(m_model.engine().editingTextId());
    update();
}

void AnnotationEditorCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::tokens::canvasBackground.resolve(this));
    const QImage& picture = m_model.previewImage();
    if (picture.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageFrame(), picture);
}

void AnnotationEditorCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void AnnotationEditorCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (onEditorAction) onEditorAction();
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_model.beginPress(event->position(), event->position(), imageFrame());
    refresh();
}

// The second press of a double click is one more press; the model counts the clicks.
void AnnotationEditorCanvas::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void AnnotationEditorCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed) {
        m_model.dragPress(event->position(), event->position());
        refresh();
        return;
    }
    switch (m_model.hoverHint(event->position(), event->position(), imageFrame())) {
    case AnnoPointerHint::grab: setCursor(Qt::OpenHandCursor); break;
    case AnnoPointerHint::place: setCursor(Qt::CrossCursor); break;
    case AnnoPointerHint::plain: setCursor(Qt::ArrowCursor); break;
    }
}

void AnnotationEditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    m_model.endPress(event->position(), event->position());
    refresh();
}

}  // namespace annotation
