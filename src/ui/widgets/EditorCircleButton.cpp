#include "ui/widgets/EditorCircleButton.h"

#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"

namespace ui {

EditorCircleButton::Style EditorCircleButton::zoomStepStyle() {
    return {.diameter = 26, .symbolSize = 10.5, .pressedScale = 0.88, .hoverTint = 0.08, .pressedTint = 0,
            .inkOpacity = 0.75, .disabledInk = 0.3, .easesHover = true};
}

EditorCircleButton::Style EditorCircleButton::inspectorIconStyle() {
    return {.diameter = 24, .symbolSize = 9, .pressedScale = 1, .hoverTint = 0.08, .pressedTint = 0.12,
            .inkOpacity = 1, .disabledInk = 1, .secondaryAtRest = true, .disabledOpacity = 0.4};
}

EditorCircleButton::EditorCircleButton(std::string symbol, const std::string& help, Style style, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_style(style), m_hover(this), m_press(style.pressedScale, this) {
    setToolTip(QString::fromStdString(help));
    setAccessibleName(QString::fromStdString(help));
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    m_press.follow(this);
}

double EditorCircleButton::tintOpacity() const {
    if (!isEnabled()) return 0;
    if (isDown() && m_style.pressedTint > 0) return m_style.pressedTint;
    return m_style.hoverTint * m_hover.value();
}

QColor EditorCircleButton::inkColor() const {
    if (m_style.secondaryAtRest) {
        const bool lit = isEnabled() && (m_hover.isHovered() || isDown());
        return lit ? tokens::textPrimary.resolve(this) : tokens::textSecondary.resolve(this);
    }
    return alpha(tokens::textPrimary.resolve(this), isEnabled() ? m_style.inkOpacity : m_style.disabledInk);
}

void EditorCircleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(m_style.disabledOpacity);
    if (m_style.pressedScale < 1) m_press.applyTo(p, QRectF(rect()).center());
    const QRectF circle(0, 0, m_style.diameter, m_style.diameter);
    if (const double tint = tintOpacity(); tint > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(tokens::textPrimary.resolve(this), tint));
        p.drawEllipse(circle);
    }
    const double s = m_style.symbolSize;
    paintSymbol(p, m_symbol, QRectF(circle.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), inkColor(), kSymbolBold);
}

void EditorCircleButton::enterEvent(QEnterEvent*) {
    m_hover.setHovered(true, m_style.easesHover);
    update();
}

void EditorCircleButton::leaveEvent(QEvent*) {
    m_hover.setHovered(false, m_style.easesHover);
    update();
}

bool EditorCircleButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    const double r = m_style.diameter / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

EditorCircleButton* makeInspectorClearButton(const std::string& help, QWidget* parent) {
    return new EditorCircleButton("xmark", help, EditorCircleButton::inspectorIconStyle(), parent);
}

}  // namespace ui
