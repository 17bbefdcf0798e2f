#include "library/view/NewCaptureButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QHelpEvent>
#include <cmath>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"

namespace library {

namespace {

constexpr double kButtonSymbolSize = 11.5;
const QString kTitle = QStringLiteral("New Capture");

QFont titleFont() { return ui::interfaceFont(12.5, QFont::DemiBold); }
QFont keysFont() { return ui::interfaceFont(11.5, QFont::Medium); }

}  // namespace

NewCaptureButton::NewCaptureButton(std::function<std::string()> shortcutText, QWidget* parent)
    : QAbstractButton(parent), m_shortcutText(std::move(shortcutText)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(kTitle);
    // No click takes the keyboard from the grid; Tab reaches it.
    ui::setAccessibleChoice(*this, {}, kHeight / 2.0, [] { return true; });
}

QString NewCaptureButton::shortcut() const {
    return m_shortcutText ? QString::fromStdString(m_shortcutText()) : QString();
}

void NewCaptureButton::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    updateGeometry();
    update();
}

int NewCaptureButton::titledWidth() const {
    const double width =
        kPadding + kButtonSymbolSize + kSpacing + ui::InterfaceTextMetrics(titleFont()).horizontalAdvance(kTitle) + kPadding;
    return static_cast<int>(std::ceil(width));
}

QSize NewCaptureButton::sizeHint() const {
    if (m_compact) return minimumSizeHint();
    const double width = kPadding + kButtonSymbolSize + kSpacing + ui::InterfaceTextMetrics(titleFont()).horizontalAdvance(kTitle) +
                         kSpacing + ui::InterfaceTextMetrics(keysFont()).horizontalAdvance(shortcut()) + kPadding;
    return {static_cast<int>(std::ceil(width)), kHeight};
}

QSize NewCaptureButton::minimumSizeHint() const {
    if (m_compact) return {static_cast<int>(std::ceil(2 * kPadding + kButtonSymbolSize)), kHeight};
    return {titledWidth(), kHeight};
}

bool NewCaptureButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Read when asked, like the drawn shortcut. Compact, the title is hidden, so the
        // tooltip names the button before its shortcut.
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           (m_compact ? kTitle + QStringLiteral("  ") : QStringLiteral("Capture ")) + shortcut(), this);
        return true;
    }
    return QAbstractButton::event(event);
}

void NewCaptureButton::paintEvent(QPaintEvent*) {
    // A shortcut of another length since the last layout: the row makes room for it.
    if (sizeHint().width() != width()) updateGeometry();
    const bool withShortcut = showsShortcut();
    const ui::Appearance look = ui::appearanceFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    const QRectF capsule = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(shape, ui::tokens::accent.resolve(look));

    if (m_compact) {
        ui::paintSymbol(painter,
                        "plus",
                        QRectF((width() - kButtonSymbolSize) / 2, (height() - kButtonSymbolSize) / 2, kButtonSymbolSize,
                               kButtonSymbolSize),
                        Qt::white, ui::kSymbolBold);
        return;
    }
    // Without the shortcut, the plus and the title sit in the middle.
    double x = withShortcut ? kPadding : std::max(kPadding, (width() - minimumSizeHint().width()) / 2.0 + kPadding);
    const QRectF symbol(x, (height() - kButtonSymbolSize) / 2, kButtonSymbolSize, kButtonSymbolSize);
    ui::paintSymbol(painter, "plus", symbol, Qt::white, ui::kSymbolBold);
    x += kButtonSymbolSize + kSpacing;
    painter.setPen(Qt::white);
    painter.setFont(titleFont());
    const double title = ui::InterfaceTextMetrics(titleFont()).horizontalAdvance(kTitle);
    ui::drawInterfaceText(painter, QRectF(x, 0, title + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, kTitle, painter.font());
    if (!withShortcut) return;
    x += title + kSpacing;
    painter.setFont(keysFont());
    QColor keys(Qt::white);
    keys.setAlphaF(0.75);
    painter.setPen(keys);
    ui::drawInterfaceText(painter, QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, shortcut(), painter.font());
}

}  // namespace library
