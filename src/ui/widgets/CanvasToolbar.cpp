#include "ui/widgets/CanvasToolbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorKitLogic.h"

namespace ui {

namespace {

constexpr int kButtonHeight = 30;
constexpr int kButtonInset = 11;
constexpr int kGap = 6;
constexpr int kSymbol = 12;

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

QFont titleFont() { return interfaceFont(12.5, QFont::Medium); }

}  // namespace

CanvasToolbar::CanvasToolbar(QWidget* parent) : QWidget(parent) {
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(2);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    m_row->setContentsMargins(kShadowRoom + 5, kShadowRoom + 5, kShadowRoom + 5, kShadowRoomBelow + 5);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CanvasToolbar::addItem(QWidget* item) {
    item->setParent(this);
    m_row->addWidget(item, 0, Qt::AlignVCenter);
}

QRectF CanvasToolbar::capsuleRect() const {
    return QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoomBelow);
}

void CanvasToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = capsuleRect();
    paintShadow(p, capsule(bar), ShadowStyle{Qt::black, 0.18, 12, QPointF(0, 4)});
    p.fillPath(capsule(bar), alpha(tokens::surfaceMuted.resolve(this), 0.96));
    p.setPen(QPen(alpha(tokens::textPrimary.resolve(this), 0.10), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(capsule(bar.adjusted(0.25, 0.25, -0.25, -0.25)));
}

CanvasToolbarButton::CanvasToolbarButton(const std::string& title, std::string systemImage, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(systemImage)), m_hover(this), m_press(0.95, this) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kButtonHeight);
    m_press.follow(this);
}

void CanvasToolbarButton::setTitleAndSymbol(const std::string& title, std::string systemImage) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    m_symbol = std::move(systemImage);
    updateGeometry();
    update();
}

QSize CanvasToolbarButton::sizeHint() const {
    const int title = QFontMetrics(titleFont()).horizontalAdvance(text());
    return {kButtonInset + kSymbol + kGap + title + kButtonInset, kButtonHeight};
}

void CanvasToolbarButton::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    update();
}

QColor CanvasToolbarButton::fillColor() const {
    if (m_active) return alpha(tokens::accent.resolve(this), 0.14);
    return alpha(tokens::textPrimary.resolve(this), 0.07 * m_hover.value());
}

void CanvasToolbarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(kEditorDisabledOpacity);
    m_press.applyTo(p, QRectF(rect()).center());
    p.fillPath(capsule(QRectF(rect())), fillColor());
    const QColor ink = m_active ? tokens::accent.resolve(this) : tokens::textPrimary.resolve(this);
    paintSymbol(p, m_symbol, QRectF(kButtonInset, (height() - kSymbol) / 2.0, kSymbol, kSymbol), ink, kSymbolMedium);
    p.setPen(ink);
    p.setFont(titleFont());
    ui::drawInterfaceText(p, QRectF(kButtonInset + kSymbol + kGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text(), p.font());
}

void CanvasToolbarButton::enterEvent(QEnterEvent*) { m_hover.setHovered(true); }

void CanvasToolbarButton::leaveEvent(QEvent*) { m_hover.setHovered(false); }

bool CanvasToolbarButton::hitButton(const QPoint& pos) const { return capsule(QRectF(rect())).contains(QPointF(pos)); }

CanvasToolbarPrimaryButton::CanvasToolbarPrimaryButton(const std::string& title, QWidget* parent)
    : QPushButton(QString::fromStdString(title), parent) {
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kButtonHeight - 2);
}

QSize CanvasToolbarPrimaryButton::sizeHint() const {
    return {QFontMetrics(titleFont()).horizontalAdvance(text()) + 28, kButtonHeight - 2};
}

void CanvasToolbarPrimaryButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = tokens::accent.resolve(this);
    if (isDown()) fill = fill.darker(115);
    if (!isEnabled()) p.setOpacity(0.45);
    p.fillPath(capsule(QRectF(rect())), fill);
    p.setPen(Qt::white);
    p.setFont(titleFont());
    ui::drawInterfaceText(p, rect(), Qt::AlignCenter, text(), p.font());
}

CanvasToolbarMenuLabel::CanvasToolbarMenuLabel(const std::string& title, IconPainter icon, QWidget* parent)
    : QPushButton(QString::fromStdString(title), parent), m_icon(std::move(icon)) {
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kButtonHeight);
    setFlat(true);
}

QSize CanvasToolbarMenuLabel::sizeHint() const {
    const int title = QFontMetrics(titleFont()).horizontalAdvance(text());
    return {kButtonInset + 16 + kGap + title + kGap + 9 + kButtonInset, kButtonHeight};
}

void CanvasToolbarMenuLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = tokens::textPrimary.resolve(this);
    p.setPen(ink);
    if (m_icon) m_icon(p, QRectF(kButtonInset, (height() - 14) / 2.0, 16, 14));
    const int title = QFontMetrics(titleFont()).horizontalAdvance(text());
    p.setPen(ink);
    p.setFont(titleFont());
    ui::drawInterfaceText(p, QRectF(kButtonInset + 16 + kGap, 0, title + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text(), p.font());
    paintSymbol(p, "chevron.down", QRectF(kButtonInset + 16 + kGap + title + kGap, (height() - 9) / 2.0, 9, 9),
                tokens::textSecondary.resolve(this), kSymbolBold);
}

CanvasToolbarDivider::CanvasToolbarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(9, 18); }

void CanvasToolbarDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRectF(4, 0, 1, 18), alpha(tokens::textPrimary.resolve(this), 0.10));
}

std::string hoverTipText(const std::string& title, const std::optional<std::string>& shortcut) {
    if (!shortcut) return title;
    return title + "  (" + *shortcut + ")";
}

void setHoverTip(QWidget* widget, const std::string& title, const std::optional<std::string>& shortcut) {
    widget->setToolTip(QString::fromStdString(hoverTipText(title, shortcut)));
}

int EditorTipStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) return kWakeUpDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void installEditorTipStyle() {
    if (qobject_cast<EditorTipStyle*>(QApplication::style())) return;
    QApplication::setStyle(new EditorTipStyle(QApplication::style()->name()));
}

}  // namespace ui
