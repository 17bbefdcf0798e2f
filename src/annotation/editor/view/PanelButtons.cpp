#include "annotation/editor/view/PanelButtons.h"

#include <algorithm>

#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

namespace {

QFont accentFont() { return ui::interfaceFont(11.5, QFont::DemiBold); }
constexpr int kSymbolSide = 10;
constexpr int kSymbolGap = 3;

}  // namespace

AccentTextButton::AccentTextButton(const std::string& title, const std::string& help,
                                   QWidget* parent)
    : QAbstractButton(parent) {
    setText(QString::fromStdString(title));
    setToolTip(QString::fromStdString(help));
    setAccessibleName(text());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void AccentTextButton::setPressedScale(double scale) {
    if (!m_press) {
        m_press = new ui::EditorPressFeedback(scale, this);
        m_press->follow(this);
    }
}

void AccentTextButton::setSymbol(std::string symbol) {
    m_symbol = std::move(symbol);
    updateGeometry();
    update();
}

QSize AccentTextButton::sizeHint() const {
    const QFontMetrics metrics(accentFont());
    const int symbol = m_symbol.empty() ? 0 : kSymbolSide + kSymbolGap;
    return {metrics.horizontalAdvance(text()) + symbol + 4, std::max(18, metrics.height())};
}

void AccentTextButton::paintEvent(QPaintEvent*) {
    if (!isDrawn()) return;
    QPainter p(this);
    p.setFont(accentFont());
    QColor ink = ui::tokens::accent.resolve(this);
    if (m_press) {
        if (m_press->isPressed() || m_press->scale() != 1) m_press->applyTo(p, QRectF(rect()).center());
    } else if (isDown()) {
        ink = ui::alpha(ink, 0.7);
    }
    p.setPen(ink);
    if (m_symbol.empty()) {
        ui::drawInterfaceText(p, rect(), Qt::AlignCenter, text(), p.font());
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const double textWidth = ui::InterfaceTextMetrics(accentFont()).horizontalAdvance(text());
    const double left = (width() - kSymbolSide - kSymbolGap - textWidth) / 2;
    ui::paintSymbol(p, m_symbol, QRectF(left, (height() - kSymbolSide) / 2.0, kSymbolSide, kSymbolSide), ink,
                    ui::kSymbolBold);
    ui::drawInterfaceText(p, QRectF(left + kSymbolSide + kSymbolGap, 0, textWidth + 1, height()),
                          Qt::AlignLeft | Qt::AlignVCenter, text(), p.font());
}

SmallSymbolButton::SmallSymbolButton(std::string symbol, const std::string& help, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)) {
    setToolTip(QString::fromStdString(help));
    setAccessibleName(toolTip());
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
}

void SmallSymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = ui::tokens::textSecondary.resolve(this);
    if (isDown()) ink = ui::alpha(ink, 0.7);
    ui::paintSymbol(p, m_symbol, QRectF(3, 3, 10, 10), ink, ui::kSymbolSemibold);
}

void setPanelPartEnabled(QWidget* part, bool enabled) {
    part->setEnabled(enabled);
    ui::dimWhileDisabled(*part);
}

}  // namespace annotation
