#include "annotation/editor/view/MovePad.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "annotation/editor/TiltPanelLogic.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

MovePad::MovePad(QPointF pan, QWidget* parent) : QWidget(parent), m_pan(pan) {
    setFixedHeight(64);
    setAccessibleName(QStringLiteral("Move"));
    setCursor(Qt::OpenHandCursor);
}

void MovePad::setPan(QPointF pan) {
    if (pan == m_pan) return;
    m_pan = pan;
    update();
}

QPointF MovePad::knobCenter() const { return movePadKnobCenter(m_pan, QSizeF(size())); }

void MovePad::dragTo(QPointF location) {
    if (!m_dragging) {
        m_dragging = true;
        update();
    }
    if (onChange) onChange(movePadShift(location, QSizeF(size())));
}

void MovePad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragTo(event->position());
}

void MovePad::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) dragTo(event->position());
}

void MovePad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragging = false;
    update();
}

void MovePad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath ground;
    ground.addRoundedRect(bounds, 10, 10);
    p.fillPath(ground, ui::tokens::controlFill.resolve(this));

    QPen dashes(ui::alpha(ui::tokens::textPrimary.resolve(this), 0.1), 1);
    dashes.setDashPattern({3, 3});
    p.setPen(dashes);
    p.drawLine(QPointF(bounds.center().x(), 0), QPointF(bounds.center().x(), bounds.height()));
    p.drawLine(QPointF(0, bounds.center().y()), QPointF(bounds.width(), bounds.center().y()));

    const QColor accent = ui::tokens::accent.resolve(this);
    const QPointF centre = knobCenter();
    const double scale = m_dragging && !ui::editorReduceMotion() ? 1.12 : 1.0;
    p.translate(centre);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    if (m_dragging) {
        p.setBrush(ui::alpha(accent, 0.18));
        p.drawEllipse(QPointF(0, 0), 15, 15);
    }
    // The shadow: a soft accent disc a point below the knob.
    const double shadowRadius = m_dragging ? 6 : 3;
    for (int i = 3; i >= 1; --i) {
        p.setBrush(ui::alpha(accent, 0.4 / 3));
        p.drawEllipse(QPointF(0, 1), 8 + shadowRadius * i / 3, 8 + shadowRadius * i / 3);
    }
    p.setBrush(accent);
    p.drawEllipse(QPointF(0, 0), 8, 8);
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 8 - 1.25, 8 - 1.25);
}

}  // namespace annotation
