#include "notch/view/NotchScaleFade.h"

#include <algorithm>

#include <QPainter>
#include <QWidget>

#include "ui/DesignTokens.h"

namespace notch {

NotchScaleFade::NotchScaleFade(QWidget& widget, double hiddenScale, const foundation::Clock& clock,
                               bool reduceMotion)
    : QGraphicsEffect(&widget),
      m_widget(widget),
      m_hiddenScale(hiddenScale),
      m_reduceMotion(reduceMotion),
      m_value(1),
      m_ticker(clock, [this](double seconds) { return advance(seconds); }, this) {
    setEnabled(false);
    widget.setGraphicsEffect(this);
}

void NotchScaleFade::setShown(bool shown) {
    const double target = shown ? 1 : 0;
    if (!m_known) {
        m_known = true;
        m_value.jumpTo(target);
        m_widget.setVisible(shown);
        return;
    }
    if (m_value.target() == target) return;
    m_value.animateTo(target, ui::quickEase);
    if (shown) m_widget.show();
    setEnabled(true);
    m_ticker.start();
}

double NotchScaleFade::scale() const {
    if (m_reduceMotion) return 1;
    return m_hiddenScale + (1 - m_hiddenScale) * std::clamp(m_value.value(), 0.0, 1.0);
}

bool NotchScaleFade::advance(double seconds) {
    const bool moving = m_value.step(seconds);
    update();
    if (m_onStep) m_onStep();
    if (moving) return true;
    setEnabled(false);
    if (m_value.target() == 0) m_widget.hide();
    return false;
}

void NotchScaleFade::draw(QPainter* painter) {
    const double shown = std::clamp(m_value.value(), 0.0, 1.0);
    if (shown >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull()) return;
    const QRectF bounds(QPointF(offset), QSizeF(picture.size()) / picture.devicePixelRatio());
    const double scale = this->scale();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * shown);
    painter->translate(bounds.center());
    painter->scale(scale, scale);
    painter->translate(-bounds.center());
    painter->drawPixmap(bounds.topLeft(), picture);
    painter->restore();
}

}  // namespace notch
