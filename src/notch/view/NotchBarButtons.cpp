#include "notch/view/NotchBarButtons.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace notch {

namespace {

constexpr int kHeight = 24;
constexpr int kSideInset = 10;
constexpr int kSpacing = 5;
constexpr double kMark = 10.5;     // the symbol's box
constexpr double kDot = 7;
constexpr int kCapMin = 15;
constexpr double kCapInset = 3.5;
constexpr int kGrowRoom = 1;       // each side, for the hover scale

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

QColor dark(const ui::ColorToken& token, double alpha = 1.0) {
    QColor color = token.resolve(ui::Appearance::dark);
    color.setAlphaF(float(alpha));
    return color;
}

QFont capFont() { return ui::numberFont(9.5, QFont::DemiBold); }

int capWidth(const ui::InterfaceTextMetrics& metrics, const std::string& key) {
    return std::max(kCapMin, int(std::ceil(metrics.horizontalAdvance(QString::fromStdString(key)) +
                                           2 * kCapInset)));
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

void paintCapsule(QPainter& painter, const QRectF& rect, NotchBarButton::Style style,
                  double hover) {
    const QPainterPath shape = capsule(rect);
    if (style == NotchBarButton::Style::primary) {
        QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
        const double lift = 0.06 * hover;
        fill.setColorAt(0, QColor::fromRgbF(float(std::min(0.36 + lift, 1.0)),
                                            float(std::min(0.6 + lift, 1.0)), 1.0f));
        QColor accent = dark(ui::tokens::accent);
        accent = accent.lighter(int(100 + 100 * lift));
        fill.setColorAt(1, accent);
        painter.fillPath(shape, fill);
        QLinearGradient rim(rect.topLeft(), rect.bottomLeft());
        rim.setColorAt(0, white(0.55));
        rim.setColorAt(1, white(0.08));
        painter.setPen(QPen(QBrush(rim), 0.75));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(rect.adjusted(0.375, 0.375, -0.375, -0.375)));
        return;
    }
    painter.fillPath(shape, white(0.09 + 0.07 * hover));
    painter.setPen(QPen(white(0.10), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule(rect.adjusted(0.25, 0.25, -0.25, -0.25)));
}

}  // namespace

NotchBarButton::NotchBarButton(const QString& title, std::optional<std::string> systemImage,
                               std::vector<std::string> keys, Style style, const QString& help,
                               QWidget* parent)
    : NotchHoverButton(parent), m_systemImage(std::move(systemImage)), m_keys(std::move(keys)),
      m_style(style) {
    setText(title);
    setToolTip(help);
    setAccessibleName(title);
    setFont(ui::interfaceFont(12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // The primary capsule is the accent itself: the ring on it is drawn in the colour on it.
    if (m_style == Style::primary) ui::setAccessibleChoice(*this, {}, kCapsuleRing, [] { return true; });
    // The holder draws a primary button's shadow, which grows with it under the pointer.
    if (m_style == Style::primary) {
        connect(this, &NotchHoverButton::hoverProgressChanged, this, [this] {
            if (QWidget* host = parentWidget()) host->update(geometry().adjusted(-12, -12, 12, 12));
        });
    }
}

void NotchBarButton::setKeys(std::vector<std::string> keys) {
    if (keys == m_keys) return;
    m_keys = std::move(keys);
    setFixedSize(sizeHint());
    update();
}

QSize NotchBarButton::sizeHint() const {
    double width = 2 * kSideInset + fontMetrics().horizontalAdvance(text());
    if (m_style == Style::record) width += kDot + kSpacing;
    else if (m_systemImage) width += kMark + kSpacing;
    const ui::InterfaceTextMetrics caps(capFont());
    for (const std::string& key : m_keys) width += kSpacing + capWidth(caps, key);
    return {int(std::ceil(width)) + 2 * kGrowRoom, kHeight + 2 * kGrowRoom};
}

void NotchBarButton::paintShadow(QPainter& painter) const {
    if (m_style != Style::primary) return;
    const QRectF face = QRectF(rect()).adjusted(kGrowRoom, kGrowRoom, -kGrowRoom, -kGrowRoom);
    const double scale = 1 + 0.03 * hoverProgress();
    painter.save();
    painter.translate(face.center());
    painter.scale(scale, scale);
    painter.translate(-face.center());
    ui::paintShadow(painter, capsule(face), ui::ShadowStyle{dark(ui::tokens::accent), 0.45, 6, {0, 1}});
    painter.restore();
}

void NotchBarButton::paintShadows(const QWidget& host, QPainter& painter) {
    for (const NotchBarButton* button : host.findChildren<NotchBarButton*>(Qt::FindDirectChildrenOnly)) {
        if (!button->isVisibleTo(&host)) continue;
        painter.save();
        painter.translate(QPointF(button->pos()));
        button->paintShadow(painter);
        painter.restore();
    }
}

bool NotchBarButton::hitButton(const QPoint& pos) const {
    return capsule(QRectF(rect()).adjusted(kGrowRoom, kGrowRoom, -kGrowRoom, -kGrowRoom))
        .contains(pos);
}

void NotchBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = hoverProgress();
    const QRectF face = QRectF(rect()).adjusted(kGrowRoom, kGrowRoom, -kGrowRoom, -kGrowRoom);
    const double scale = 1 + 0.03 * hover;
    painter.translate(face.center());
    painter.scale(scale, scale);
    painter.translate(-face.center());
    paintCapsule(painter, face, m_style, hover);

    const double foreground = m_style == Style::primary ? 1.0 : 0.88 + 0.12 * hover;
    double x = face.left() + kSideInset;
    const double midY = face.center().y();
    if (m_style == Style::record) {
        // The dot's glow fits inside the button.
        const QRectF dot(x, midY - kDot / 2, kDot, kDot);
        QPainterPath disc;
        disc.addEllipse(dot);
        ui::paintShadow(painter, disc, ui::ShadowStyle{dark(ui::tokens::recordingRed), 0.7, 3, {}});
        painter.fillPath(disc, dark(ui::tokens::recordingRed));
        x += kDot + kSpacing;
    } else if (m_systemImage) {
        ui::paintSymbol(painter, *m_systemImage, QRectF(x, midY - kMark / 2, kMark, kMark),
                        white(foreground), ui::kSymbolBold);
        x += kMark + kSpacing;
    }
    const double titleWidth = fontMetrics().horizontalAdvance(text());
    painter.setPen(white(foreground));
    painter.drawText(QRectF(x, face.top(), titleWidth + 1, face.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    x += titleWidth;
    const QFont keyFont = capFont();
    const ui::InterfaceTextMetrics caps(keyFont);
    for (const std::string& key : m_keys) {
        x += kSpacing;
        const int width = capWidth(caps, key);
        const QRectF cap(x, midY - kCapMin / 2.0, width, kCapMin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, m_style == Style::primary ? 0.18f : 0.30f));
        painter.drawRoundedRect(cap, 4, 4);
        painter.setPen(white(0.75));
        ui::drawInterfaceText(painter, cap, Qt::AlignCenter, QString::fromStdString(key), keyFont);
        x += width;
    }
}

NotchBarIconButton::NotchBarIconButton(std::string systemImage, const QString& help,
                                       QWidget* parent)
    : NotchHoverButton(parent), m_systemImage(std::move(systemImage)) {
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void NotchBarIconButton::setSymbol(std::string systemImage, const QString& help) {
    m_systemImage = std::move(systemImage);
    setToolTip(help);
    setAccessibleName(help);
    update();
}

bool NotchBarIconButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return std::hypot(d.x(), d.y()) <= kHeight / 2.0;
}

void NotchBarIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = hoverProgress();
    const QRectF face(QRectF(rect()).center() - QPointF(kHeight / 2.0, kHeight / 2.0),
                      QSizeF(kHeight, kHeight));
    paintCapsule(painter, face, NotchBarButton::Style::quiet, hover);
    ui::paintSymbol(painter, m_systemImage,
                    QRectF(face.center() - QPointF(kMark / 2, kMark / 2), QSizeF(kMark, kMark)),
                    white(0.7 + 0.3 * hover), ui::kSymbolBold);
}

}  // namespace notch
