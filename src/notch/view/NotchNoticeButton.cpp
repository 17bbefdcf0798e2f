#include "notch/view/NotchNoticeButton.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/widgets/AccessibleCells.h"

namespace notch {

namespace {

constexpr int kHorizontalInset = 12;
constexpr double kRimWidth = 0.75;
constexpr double kHoverBrightness = 0.06;

QFont labelFont() {
    return ui::interfaceFont(12, QFont::DemiBold);
}

QColor brighter(QColor color, double amount) {
    return QColor::fromRgbF(std::min(1.0f, color.redF() + static_cast<float>(amount)),
                            std::min(1.0f, color.greenF() + static_cast<float>(amount)),
                            std::min(1.0f, color.blueF() + static_cast<float>(amount)),
                            color.alphaF());
}

QColor noticeWhite(double alpha) {
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QPainterPath noticeCapsule(const QRectF& rect) {
    QPainterPath path;
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

NotchNoticeButton::NotchNoticeButton(NotchNotice::Action action, std::function<void()> onDone,
                                     QWidget* parent)
    : NotchHoverButton(parent),
      m_action(std::move(action)),
      m_onDone(std::move(onDone)) {
    setText(QString::fromStdString(m_action.title));
    setAccessibleName(text());
    setFont(labelFont());
    setFixedSize(sizeHint());
    // A primary button is filled with the accent: its ring is drawn in the colour on it.
    if (m_action.isPrimary) ui::setAccessibleChoice(*this, {}, kCapsuleRing, [] { return true; });
    connect(this, &QAbstractButton::clicked, this, &NotchNoticeButton::press);
}

QSize NotchNoticeButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(text()) + 2 * kHorizontalInset, kHeight};
}

void NotchNoticeButton::press() {
    // Both may end this button's life (the dismissal replaces the notice's view), so work on
    // copies.
    const auto onDone = m_onDone;
    const auto perform = m_action.perform;
    if (onDone)
        onDone();
    if (perform)
        perform();
}

void NotchNoticeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance appearance = ui::appearanceFor(this);
    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = noticeCapsule(bounds);

    if (m_action.isPrimary) {
        QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
        const double lift = kHoverBrightness * hoverProgress();
        fill.setColorAt(0, brighter(ui::tokens::accent.resolve(appearance), lift));
        fill.setColorAt(1, brighter(ui::tokens::accentDeep.resolve(appearance), lift));
        painter.fillPath(shape, fill);
    } else {
        painter.fillPath(shape, noticeWhite(0.11 + (0.18 - 0.11) * hoverProgress()));
    }

    // The rim is stroked inside the edge.
    const double inset = kRimWidth / 2;
    QLinearGradient rim(bounds.topLeft(), bounds.bottomLeft());
    rim.setColorAt(0, noticeWhite(m_action.isPrimary ? 0.40 : 0.18));
    rim.setColorAt(1, noticeWhite(0));
    painter.setPen(QPen(QBrush(rim), kRimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(noticeCapsule(bounds.adjusted(inset, inset, -inset, -inset)));

    painter.setPen(m_action.isPrimary ? ui::tokens::onAccent.resolve(appearance) : QColor(Qt::white));
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter, text());
}

bool NotchNoticeButton::hitButton(const QPoint& pos) const {
    return noticeCapsule(QRectF(rect())).contains(QPointF(pos));
}

}  // namespace notch
