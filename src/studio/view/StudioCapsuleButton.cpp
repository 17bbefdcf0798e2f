#include "studio/view/StudioCapsuleButton.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorKitLogic.h"

namespace studio {

namespace {

constexpr double kChevronSize = 7.5;
constexpr double kChevronOpacity = 0.6;

}  // namespace

StudioCapsuleButton::StudioCapsuleButton(Look look, QWidget* parent)
    : QPushButton(parent), m_look(std::move(look)), m_press(m_look.pressedScale.value_or(1.0), this) {
    setFixedHeight(m_look.height);
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    setFont(m_look.font);
    if (m_look.pressedScale) m_press.follow(this);
}

void StudioCapsuleButton::setSymbol(std::string symbol) {
    if (symbol == m_look.symbol) return;
    m_look.symbol = std::move(symbol);
    updateGeometry();
    update();
}

void StudioCapsuleButton::setAccented(bool accented) {
    if (accented == m_accented) return;
    m_accented = accented;
    update();
}

QColor StudioCapsuleButton::inkColor() const {
    if (m_look.ink) return *m_look.ink;
    return m_accented ? ui::tokens::accent.resolve(this) : ui::tokens::textPrimary.resolve(this);
}

QColor StudioCapsuleButton::fillColor() const {
    if (m_look.fill) return *m_look.fill;
    return ui::alpha(inkColor(), m_accented ? 0.16 : 0.07);
}

QSize StudioCapsuleButton::sizeHint() const {
    // Without a text the capsule holds its symbol alone.
    double width = m_look.padding + m_look.symbolSize;
    if (!text().isEmpty()) width += m_look.spacing + QFontMetricsF(font()).horizontalAdvance(text());
    if (m_look.chevron) width += m_look.spacing + kChevronSize;
    width += m_look.padding;
    return {static_cast<int>(std::ceil(width)), m_look.height};
}

bool StudioCapsuleButton::hitButton(const QPoint& pos) const {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return capsule.contains(pos);
}

void StudioCapsuleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (!isEnabled()) painter.setOpacity(m_look.disabledOpacity);
    if (m_look.pressedScale) m_press.applyTo(painter, r.center());
    const QColor ink = inkColor();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    double x = m_look.padding;
    const double size = m_look.symbolSize;
    ui::paintSymbol(painter, m_look.symbol, QRectF(x, (r.height() - size) / 2, size, size), ink, m_look.symbolWeight);
    x += size + m_look.spacing;
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(QPointF(x, (r.height() - metrics.height()) / 2 + metrics.ascent()), text());
    if (m_look.chevron) {
        x += metrics.horizontalAdvance(text()) + m_look.spacing;
        ui::paintSymbol(painter, "chevron.down", QRectF(x, (r.height() - kChevronSize) / 2, kChevronSize, kChevronSize),
                        ui::alpha(ink, kChevronOpacity), ui::kSymbolBold);
    }
}

}  // namespace studio
