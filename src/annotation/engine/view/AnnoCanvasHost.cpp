#include "annotation/engine/view/AnnoCanvasHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <cmath>

#include "annotation/engine/view/AnnoCanvasView.h"

namespace annotation {

int ClickCounter::press(const QPointF& at, qint64 elapsedMs, int intervalMs) {
    const QPointF d = at - m_last;
    const bool continues = m_count > 0 && elapsedMs >= 0 && elapsedMs <= intervalMs &&
                           std::hypot(d.x(), d.y()) <= kSlop;
    m_count = continues ? m_count + 1 : 1;
    m_last = at;
    return m_count;
}

PointerInfo pointerInfo(const QPointF& viewPoint, Qt::KeyboardModifiers modifiers,
                        const Box& imageFrame, double scale, int clickCount) {
    const double s = scale > 0 ? scale : 1;
    const Vec view{viewPoint.x(), viewPoint.y(), 1};
    const Vec page{(viewPoint.x() - imageFrame.x) / s, (viewPoint.y() - imageFrame.y) / s, 1};
    PointerInfo info;
    info.screenPoint = info.canvasScreenPoint = view;
    info.pagePoint = info.canvasPagePoint = page;
    info.pictureScreenPoint = view;
    info.picturePagePoint = page;
    info.shift = modifiers.testFlag(Qt::ShiftModifier);
    info.alt = modifiers.testFlag(Qt::AltModifier);
    info.command = modifiers.testFlag(Qt::ControlModifier);
    info.clickCount = clickCount;
    return info;
}

AnnoCanvasHost::AnnoCanvasHost(AnnoEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_canvas(new AnnoCanvasView(this)) {
    setMouseTracking(true);
    m_editor.setOnChange([this] { refresh(); });
}

AnnoCanvasHost::~AnnoCanvasHost() {
    m_editor.setOnChange({});
    m_canvas->dismantle();
}

QRectF AnnoCanvasHost::imageFrame() const {
    return {0, 0, m_picture.width() * m_zoom, m_picture.height() * m_zoom};
}

void AnnoCanvasHost::setPicture(const QImage& picture) {
    m_picture = picture;
    refresh();
}

void AnnoCanvasHost::setZoom(double zoom) {
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    m_zoom = zoom;
    refresh();
}

void AnnoCanvasHost::refresh() {
    m_canvas->setGeometry(rect());
    AnnoCanvasInputs inputs;
    inputs.editor = &m_editor;
    if (!m_picture.isNull()) inputs.sourceImage = m_picture;
    inputs.imageFrame = imageFrame();
    inputs.imageSize = m_picture.size();
    m_canvas->apply(inputs);
    update();
}

void AnnoCanvasHost::paintEvent(QPaintEvent*) {
    if (m_picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageFrame(), m_picture);
}

void AnnoCanvasHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_canvas->setGeometry(rect());
}

PointerInfo AnnoCanvasHost::sampleOf(const QMouseEvent& event) const {
    const QRectF frame = imageFrame();
    return pointerInfo(event.position(), event.modifiers(),
                       Box{frame.x(), frame.y(), frame.width(), frame.height()}, m_zoom,
                       m_clickCount);
}

void AnnoCanvasHost::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const qint64 elapsed = m_sincePress.isValid() ? m_sincePress.elapsed() : -1;
    m_sincePress.start();
    m_clickCount = m_clicks.press(event->position(), elapsed,
                                  QGuiApplication::styleHints()->mouseDoubleClickInterval());
    m_pressed = true;
    m_editor.pointerDown(sampleOf(*event));
    refresh();
}

// Qt sends the second press of a double click as its own event; it is one more press.
void AnnoCanvasHost::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void AnnoCanvasHost::mouseMoveEvent(QMouseEvent* event) {
    const PointerInfo sample = sampleOf(*event);
    m_editor.pointerMove(sample);
    if (m_pressed) {
        refresh();
        return;
    }
    switch (m_editor.pointerHint(sample)) {
        case AnnoPointerHint::grab: setCursor(Qt::OpenHandCursor); break;
        case AnnoPointerHint::place: setCursor(Qt::CrossCursor); break;
        case AnnoPointerHint::plain: setCursor(Qt::ArrowCursor); break;
    }
}

void AnnoCanvasHost::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    m_editor.pointerUp(sampleOf(*event));
    refresh();
}

}  // namespace annotation
