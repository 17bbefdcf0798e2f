#include "ui/widgets/ShadowEffect.h"

#include <QWidget>

namespace ui {

ShadowEffect::ShadowEffect(QWidget& widget, std::function<std::optional<Cast>()> cast, QMarginsF room)
    : QGraphicsEffect(&widget), m_cast(std::move(cast)), m_room(room) {
    widget.setGraphicsEffect(this);
}

void ShadowEffect::draw(QPainter* painter) {
    if (const auto cast = m_cast()) paintShadow(*painter, cast->shape, cast->shadow);
    drawSource(painter);
}

}  // namespace ui
