#include "notch/view/NotchPillButton.h"

#include <QPainter>

#include "ui/DesignTokens.h"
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
    : NotchHoverButton(parent),
      m_systemImage(std::move(systemImage)),
      m_tint(tint),
      m_fill(fill) {
    setToolTip(label);
    setAccessibleName(label);
    setFixedSize(kSide, kSide);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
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
        const double scale = 1.0 + (kHoverScale - 1.0) * hoverProgress();
        painter.scale(scale, scale);
    }
    const QRectF circle(-kDiameter / 2.0, -kDiameter / 2.0, kDiameter, kDiameter);

    QColor fill;
    if (m_fill) {
        fill = *m_fill;
    } else {
        fill = Qt::white;
        fill.setAlphaF(static_cast<float>(0.14 + (0.24 - 0.14) * hoverProgress()));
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

}  // namespace notch
