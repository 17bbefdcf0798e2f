#include "studio/view/StudioToolButton.h"

#include <algorithm>
#include <cmath>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "foundation/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

constexpr double kRestingOpacity = 0.65;
constexpr double kHoverFill = 0.1;

const foundation::Clock& animationClock() {
    static const foundation::SystemClock clock;
    return clock;
}

QFont toolFont() { return ui::interfaceFont(12, QFont::DemiBold); }

QColor mix(const QColor& from, const QColor& to, double amount) {
    const auto lerp = [amount](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(static_cast<float>(lerp(from.redF(), to.redF())),
                            static_cast<float>(lerp(from.greenF(), to.greenF())),
                            static_cast<float>(lerp(from.blueF(), to.blueF())),
                            static_cast<float>(lerp(from.alphaF(), to.alphaF())));
}

}  // namespace

StudioToolButton::StudioToolButton(std::string systemImage, std::string title, std::string shortcut, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(systemImage)), m_title(std::move(title)) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromStdString(m_title));
    ui::setHoverTip(this, m_title, shortcut);
    setFixedHeight(height);
    m_ticker = new ui::MotionTicker(
        animationClock(),
        [this](double seconds) {
            const bool moving = m_amount.step(seconds, spring);
            updateGeometry();
            update();
            return moving;
        },
        this);
}

StudioToolButton::~StudioToolButton() = default;

void StudioToolButton::setOn(bool on) {
    setChecked(on);
    if (on == m_on) return;
    m_on = on;
    if (isVisible() && !ui::editorReduceMotion()) {
        m_amount.setTarget(on ? 1 : 0);
        m_ticker->start();
    } else {
        m_amount.jumpTo(on ? 1 : 0);
    }
    updateGeometry();
    update();
}

double StudioToolButton::onAmount() const { return std::clamp(m_amount.value(), 0.0, 1.0); }

bool StudioToolButton::isAnimating() const { return m_amount.isMoving(); }

int StudioToolButton::onWidth() const {
    const double title = QFontMetricsF(toolFont()).horizontalAdvance(QString::fromStdString(m_title));
    return static_cast<int>(std::ceil(padding + iconSize + spacing + title + padding));
}

QSize StudioToolButton::sizeHint() const {
    const double amount = onAmount();
    const int width = static_cast<int>(std::round(minimumWidth + (onWidth() - minimumWidth) * amount));
    return {std::max(minimumWidth, width), height};
}

QColor StudioToolButton::foregroundColor() const {
    const QColor off = ui::alpha(ui::tokens::textPrimary.resolve(this), m_hovered ? 1.0 : kRestingOpacity);
    return mix(off, ui::tokens::textInverse.resolve(this), onAmount());
}

QColor StudioToolButton::fillColor() const {
    const QColor off = ui::alpha(ui::tokens::textPrimary.resolve(this), m_hovered ? kHoverFill : 0.0);
    return mix(off, ui::tokens::textPrimary.resolve(this), onAmount());
}

bool StudioToolButton::hitButton(const QPoint& pos) const {
    QPainterPath capsule;
    const QRectF r = rect();
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return capsule.contains(pos);
}

void StudioToolButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void StudioToolButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void StudioToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const double amount = onAmount();
    const QString title = QString::fromStdString(m_title);
    const QFontMetricsF metrics(toolFont());
    const double titleWidth = metrics.horizontalAdvance(title);
    const double content = iconSize + amount * (spacing + titleWidth);
    const double left = (r.width() - content) / 2;
    const QColor ink = foregroundColor();
    ui::paintSymbol(painter, m_symbol, QRectF(left, (r.height() - iconSize) / 2, iconSize, iconSize), ink,
                    ui::kSymbolSemibold);
    if (amount > 0.01) {
        painter.save();
        painter.setClipRect(r);
        painter.setOpacity(amount);
        painter.setFont(toolFont());
        painter.setPen(ink);
        const double x = left + iconSize + spacing;
        painter.drawText(QPointF(x, (r.height() - metrics.height()) / 2 + metrics.ascent()), title);
        painter.restore();
    }
}

}  // namespace studio
