#include "annotation/editor/view/PanelButtons.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorKitLogic.h"

namespace annotation {

namespace {

QFont accentFont() { return ui::interfaceFont(11.5, QFont::DemiBold); }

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

QSize AccentTextButton::sizeHint() const {
    const QFontMetrics metrics(accentFont());
    return {metrics.horizontalAdvance(text()) + 4, std::max(18, metrics.height())};
}

void AccentTextButton::paintEvent(QPaintEvent*) {
    if (!isDrawn()) return;
    QPainter p(this);
    p.setFont(accentFont());
    QColor ink = ui::tokens::accent.resolve(this);
    if (isDown()) ink = ui::alpha(ink, 0.7);
    p.setPen(ink);
    ui::drawInterfaceText(p, rect(), Qt::AlignCenter, text(), p.font());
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
    if (enabled) {
        part->setGraphicsEffect(nullptr);
    } else if (!part->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(part);
        dim->setOpacity(ui::kEditorDisabledOpacity);
        part->setGraphicsEffect(dim);
    }
}

}  // namespace annotation
