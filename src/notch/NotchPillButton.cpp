#include "notch/NotchPillButton.h"

#include <QPainter>
#include <QVariantAnimation>

#include "app/shell/DesignTokens.h"
#include "notch/NotchInteractiveRectsKey.h"
#include "ui/SymbolIcons.h"

namespace notch {

namespace {

constexpr int kSide = 24;  // room for the circle grown to 108 %
constexpr double kHoverScale = 1.08;
constexpr double kDisabledOpacity = 0.4;

}  // namespace

NotchPillButton::NotchPillButton(std::string systemImage, const QString& label,
                                 const QColor& tint, std::optional<QColor> fill,
                                 std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent),
      m_systemImage(std::move(systemImage)),
      m_tint(tint),
      m_fill(fill),
      m_hoverAnimation(new QVariantAnimation(this)) {
    setToolTip(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_Hover);
    m_hoverAnimation->setDuration(static_cast<int>(app::quickEase.duration * 1000));
    m_hoverAnimation->setEasingCurve(app::quickEase.easing());
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverProgress = v.toDouble();
        update();
    });
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    NotchInteractiveRectsKey::report(this);
}

void NotchPillButton::setSystemImage(std::string systemImage) {
    if (systemImage == m_systemImage)
        return;
    m_systemImage = std::move(systemImage);
    update();
}

QSize NotchPillButton::sizeHint() const {
    return {kSide, kSide};
}

void NotchPillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);

    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    if (isEnabled()) {
        const double scale = 1.0 + (kHoverScale - 1.0) * m_hoverProgress;
        painter.scale(scale, scale);
    }
    const QRectF circle(-kDiameter / 2.0, -kDiameter / 2.0, kDiameter, kDiameter);

    QColor fill;
    if (m_fill) {
        fill = *m_fill;
    } else {
        fill = Qt::white;
        fill.setAlphaF(static_cast<float>(0.14 + (0.24 - 0.14) * m_hoverProgress));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);

    // A bold 10-point symbol fills about 11 of the 22 points.
    const QRectF symbolRect(-5.5, -5.5, 11, 11);
    ui::paintSymbol(painter, m_systemImage, symbolRect, m_tint, ui::kSymbolBold);
}

bool NotchPillButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    const double radius = kDiameter / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

void NotchPillButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void NotchPillButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void NotchPillButton::setHovered(bool hovered) {
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

}  // namespace notch
