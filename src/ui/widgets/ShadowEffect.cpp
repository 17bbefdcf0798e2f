#include "ui/widgets/ShadowEffect.h"

#include <algorithm>

#include <QPainter>
#include <QWidget>

namespace ui {

ShadowEffect::ShadowEffect(QWidget& widget, std::function<std::optional<Cast>()> cast, QMarginsF room)
    : QGraphicsEffect(&widget), m_cast(std::move(cast)), m_room(room) {
    widget.setGraphicsEffect(this);
}

void ShadowEffect::setPresence(double opacity, QPointF offset) {
    m_opacity = opacity;
    m_offset = offset;
    update();
}

void ShadowEffect::draw(QPainter* painter) {
    if (m_opacity <= 0) return;
    painter->save();
    painter->setOpacity(painter->opacity() * std::min(m_opacity, 1.0));
    painter->translate(m_offset);
    if (const auto cast = m_cast()) paintShadow(*painter, cast->shape, cast->shadow);
    drawSource(painter);
    painter->restore();
}

}  // namespace ui
