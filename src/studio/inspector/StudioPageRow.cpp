#include "studio/inspector/StudioPageRow.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"

namespace studio {

StudioHoverButton::StudioHoverButton(QWidget* parent)
    : QAbstractButton(parent), m_hover(new ui::MotionAnimation([this](double) { update(); }, 0, this)) {
    setFocusPolicy(Qt::TabFocus);
}

double StudioHoverButton::hoverAmount() const { return std::clamp(m_hover->value(), 0.0, 1.0); }

void StudioHoverButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    m_hover->animateTo(1, ui::quickEase);
    update();
}

void StudioHoverButton::leaveEvent(QEvent*) {
    m_hovered = false;
    m_hover->animateTo(0, ui::quickEase);
    update();
}

StudioPageRow::StudioPageRow(const std::string& title, const std::string& symbol, std::optional<std::string> summary,
                             QWidget* parent)
    : StudioHoverButton(parent), m_symbol(symbol), m_summary(std::move(summary)) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void StudioPageRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    if (isHovered() || isDown()) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        p.fillPath(back, ui::alpha(primary, isDown() ? 0.08 : 0.05));
    }
    ui::paintSymbol(p, m_symbol, QRectF(8, 12, 16, 16), secondary, ui::kSymbolRegular);
    ui::paintSymbol(p, "chevron.right", QRectF(width() - 20, 15, 10, 10), secondary, ui::kSymbolSemibold);
    double trailing = width() - 26;
    if (m_summary) {
        QFont font = ui::interfaceFont(12, QFont::Normal);
        p.setFont(font);
        p.setPen(secondary);
        const QString summary = QString::fromStdString(*m_summary);
        const double w = std::min(QFontMetricsF(font).horizontalAdvance(summary), width() / 2.0);
        p.drawText(QRectF(trailing - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight,
                   QFontMetricsF(font).elidedText(summary, Qt::ElideRight, w));
        trailing -= w + 8;
    }
    const QFont titleFont = ui::interfaceFont(13, QFont::Medium);
    p.setFont(titleFont);
    p.setPen(primary);
    const double titleWidth = std::max(0.0, trailing - 34);
    p.drawText(QRectF(34, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, titleWidth));
}

}  // namespace studio
