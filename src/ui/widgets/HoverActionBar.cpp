#include "ui/widgets/HoverActionBar.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace ui {

namespace {

constexpr int kHeight = 26;
constexpr int kIconOnlyWidth = 28;
constexpr int kTitlePadding = 11;
constexpr int kBarSymbol = 11;
constexpr int kBarGap = 5;
constexpr int kQuickMs = 120;  // the editors' quick ease-out

QFont barTitleFont() { return interfaceFont(12, QFont::DemiBold); }

QPainterPath barCapsule(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

void setUpQuick(QVariantAnimation& animation) {
    animation.setDuration(kQuickMs);
    animation.setEasingCurve(QEasingCurve::OutCubic);
}

}  // namespace

HoverActionButton::HoverActionButton(std::optional<std::string> title, std::string systemImage, bool isPrimary,
                                     const std::string& help, QWidget* parent)
    : QAbstractButton(parent), m_systemImage(std::move(systemImage)), m_isPrimary(isPrimary) {
    if (title) setText(QString::fromStdString(*title));
    setToolTip(QString::fromStdString(help));
    setAccessibleName(title ? QString::fromStdString(*title) : QString::fromStdString(help));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setUpQuick(m_hoverFade);
    setUpQuick(m_press);
    connect(&m_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hover = v.toDouble();
        update();
    });
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toDouble();
        update();
    });
    const auto pressTo = [this](double scale) {
        m_press.stop();
        m_press.setStartValue(m_scale);
        m_press.setEndValue(scale);
        m_press.start();
    };
    connect(this, &QAbstractButton::pressed, this, [pressTo] { pressTo(0.94); });
    connect(this, &QAbstractButton::released, this, [pressTo] { pressTo(1.0); });
}

QSize HoverActionButton::sizeHint() const {
    if (text().isEmpty()) return {kIconOnlyWidth, kHeight};
    const int titleWidth = QFontMetrics(barTitleFont()).horizontalAdvance(text());
    return {std::max(kIconOnlyWidth, kTitlePadding + kBarSymbol + kBarGap + titleWidth + kTitlePadding), kHeight};
}

double HoverActionButton::fillOpacity() const {
    if (m_isPrimary) return 0.94 + 0.06 * m_hover;
    return 0.16 * m_hover;
}

void HoverActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.scale(m_scale, m_scale);
    p.translate(-centre);
    if (!isEnabled()) p.setOpacity(0.5);
    if (const double fill = fillOpacity(); fill > 0) p.fillPath(barCapsule(QRectF(rect())), alpha(Qt::white, fill));
    const QColor ink = m_isPrimary ? alpha(Qt::black, 0.88) : alpha(Qt::white, 0.9 + 0.1 * m_hover);
    if (text().isEmpty()) {
        paintSymbol(p, m_systemImage, QRectF(centre - QPointF(kBarSymbol / 2.0, kBarSymbol / 2.0), QSizeF(kBarSymbol, kBarSymbol)), ink,
                    kSymbolBold);
        return;
    }
    paintSymbol(p, m_systemImage, QRectF(kTitlePadding, (height() - kBarSymbol) / 2.0, kBarSymbol, kBarSymbol), ink, kSymbolBold);
    p.setPen(ink);
    p.setFont(barTitleFont());
    p.drawText(QRectF(kTitlePadding + kBarSymbol + kBarGap, 0, width() - kTitlePadding * 2 - kBarSymbol - kBarGap + 2, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

void HoverActionButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    m_hoverFade.stop();
    m_hoverFade.setStartValue(m_hover);
    m_hoverFade.setEndValue(1.0);
    m_hoverFade.start();
}

void HoverActionButton::leaveEvent(QEvent*) {
    m_hovered = false;
    m_hoverFade.stop();
    m_hoverFade.setStartValue(m_hover);
    m_hoverFade.setEndValue(0.0);
    m_hoverFade.start();
}

bool HoverActionButton::hitButton(const QPoint& pos) const { return barCapsule(QRectF(rect())).contains(QPointF(pos)); }

HoverActionDivider::HoverActionDivider(QWidget* parent) : QWidget(parent) { setFixedSize(5, kHeight); }

void HoverActionDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(barCapsule(QRectF(2, (height() - 14) / 2.0, 1, 14)), alpha(Qt::white, 0.14));
}

HoverActionBar::HoverActionBar(QWidget* parent) : QWidget(parent) {
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(3, 3, 3, 3);
    m_row->setSpacing(0);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

void HoverActionBar::addItem(QWidget* item) {
    item->setParent(this);
    m_row->addWidget(item);
}

void HoverActionBar::paintShadow(QPainter& p, const QRectF& bar) {
    ui::paintShadow(p, barCapsule(bar), {Qt::black, 0.35, 8, QPointF(0, 3)});
}

void HoverActionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // The dark fill lies behind the material, the veil over it.
    p.fillPath(barCapsule(area), alpha(Qt::black, 0.55));
    p.fillPath(barCapsule(area), kUltraThinMaterialVeil);
    p.setPen(QPen(alpha(Qt::white, 0.16), 0.5));
    p.drawPath(barCapsule(area));
}

void paintHoverActionShade(QPainter& p, const QRectF& rect) {
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.35, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 128));
    p.fillRect(rect, shade);
}

}  // namespace ui
