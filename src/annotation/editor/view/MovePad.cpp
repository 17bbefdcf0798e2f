#include "annotation/editor/view/MovePad.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "annotation/editor/TiltPanelLogic.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/Shadow.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

MovePad::MovePad(QPointF pan, QWidget* parent)
    : QWidget(parent), m_pan(pan), m_lift(new ui::MotionAnimation([this](double) { update(); }, 0, this)) {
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

void MovePad::setDragging(bool dragging) {
    if (dragging == m_dragging) return;
    m_dragging = dragging;
    m_lift->animateTo(dragging ? 1 : 0, ui::SpringCurve{0.26, 0.78, 0}, ui::editorReduceMotion());
    update();
}

void MovePad::dragTo(QPointF location) {
    setDragging(true);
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
    setDragging(false);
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
    // Under reduce motion the knob doesn't grow; its halo and larger shadow still show.
    const double lift = m_lift->value();
    const double scale = ui::editorReduceMotion() ? 1.0 : 1 + 0.12 * lift;
    p.translate(centre);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    if (lift > 0) {
        p.setBrush(ui::alpha(accent, 0.18 * std::min(lift, 1.0)));
        p.drawEllipse(QPointF(0, 0), 15, 15);
    }
    QPainterPath knob;
    knob.addEllipse(QPointF(0, 0), 8, 8);
    ui::paintShadow(p, knob, {accent, 0.4, 3 + 3 * lift, QPointF(0, 1)});
    p.setBrush(accent);
    p.drawEllipse(QPointF(0, 0), 8, 8);
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 8 - 1.25, 8 - 1.25);
}

}  // namespace annotation
