#include "notch/view/NotchHoverButton.h"

#include <QVariantAnimation>

#include "ui/DesignTokens.h"
#include "ui/widgets/AccessibleCells.h"
#include "notch/view/NotchInteractiveRectsKey.h"

namespace notch {

NotchHoverButton::NotchHoverButton(QWidget* parent)
    : QAbstractButton(parent), m_hoverAnimation(new QVariantAnimation(this)) {
    // Tab reaches it once the sheet has the keyboard; a click never moves the keyboard there.
    ui::setAccessibleChoice(*this, {}, kCapsuleRing);
    setAttribute(Qt::WA_Hover);
    m_hoverAnimation->setDuration(static_cast<int>(ui::quickEase.duration * 1000));
    m_hoverAnimation->setEasingCurve(ui::quickEase.easing());
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverProgress = v.toDouble();
        update();
        emit hoverProgressChanged();
    });
    NotchInteractiveRectsKey::report(this);
}

void NotchHoverButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void NotchHoverButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void NotchHoverButton::setHovered(bool hovered) {
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

}  // namespace notch
