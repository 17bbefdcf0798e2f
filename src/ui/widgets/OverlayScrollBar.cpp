#include "ui/widgets/OverlayScrollBar.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/DesignTokens.h"

namespace ui {

namespace {

// The handle never gets shorter than this, however long the content.
constexpr double kShortestHandle = 28;

}  // namespace

OverlayScrollBar::OverlayScrollBar(QScrollBar& source, QWidget* parent) : QWidget(parent), m_source(&source) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedWidth(kWidth);
    connect(&source, &QScrollBar::rangeChanged, this, &OverlayScrollBar::follow);
    connect(&source, &QScrollBar::valueChanged, this, &OverlayScrollBar::follow);
    follow();
}

void OverlayScrollBar::follow() {
    setVisible(m_source && m_source->maximum() > m_source->minimum());
    update();
}

QRectF OverlayScrollBar::handleRect() const {
    if (!m_source || m_source->maximum() <= m_source->minimum() || height() <= 0) return {};
    const double range = m_source->maximum() - m_source->minimum();
    const double page = std::max(1, m_source->pageStep());
    const double length = std::clamp(height() * page / (range + page), std::min(kShortestHandle, double(height())),
                                      double(height()));
    const double travel = height() - length;
    const double top = travel * (m_source->value() - m_source->minimum()) / range;
    // Thinner at rest, the whole width under the pointer or while dragged.
    const double thickness = m_hovered || m_dragFrom ? kWidth - 1 : kWidth - 3;
    return {(kWidth - thickness) / 2.0, top, thickness, length};
}

void OverlayScrollBar::paintEvent(QPaintEvent*) {
    const QRectF handle = handleRect();
    if (handle.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens::ink.resolve(appearanceFor(this), m_hovered || m_dragFrom ? 0.42 : 0.26));
    painter.drawRoundedRect(handle, handle.width() / 2, handle.width() / 2);
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_source) return;
    const QRectF handle = handleRect();
    const double y = event->position().y();
    if (y < handle.top() || y > handle.bottom()) {
        // A click beside the handle pages toward it, as a scroll bar's track does.
        m_source->triggerAction(y < handle.top() ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
        return;
    }
    m_dragFrom = y;
    m_dragValue = m_source->value();
    update();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragFrom || !m_source) return;
    const QRectF handle = handleRect();
    const double travel = height() - handle.height();
    if (travel <= 0) return;
    const double range = m_source->maximum() - m_source->minimum();
    const double moved = (event->position().y() - *m_dragFrom) * range / travel;
    m_source->setValue(m_dragValue + static_cast<int>(std::lround(moved)));
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragFrom.reset();
    update();
}

void OverlayScrollBar::wheelEvent(QWheelEvent* event) {
    if (m_source) QCoreApplication::sendEvent(m_source, event);
}

void OverlayScrollBar::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void OverlayScrollBar::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

}  // namespace ui
