#include "annotation/editor/view/MotionCardTiles.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"

namespace annotation {

namespace {

constexpr double kTitleGap = 5;
constexpr double kTitleHeight = 15;
constexpr double kRingPadding = 3;

void capsule(QPainter& p, const QRectF& rect, const QColor& color) {
    const double radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, color);
}

QRectF centred(QPointF centre, double w, double h) { return {centre.x() - w / 2, centre.y() - h / 2, w, h}; }

}  // namespace

MotionCardLookColors motionCardLookColors(motion::MotionCardLook look) {
    using motion::MotionCardLook;
    switch (look) {
    case MotionCardLook::dark:
        return {QColor::fromRgbF(0.105f, 0.105f, 0.115f), QColor::fromRgbF(0.035f, 0.035f, 0.04f), Qt::white};
    case MotionCardLook::light:
        return {QColor::fromRgbF(0.99f, 0.99f, 0.99f), QColor::fromRgbF(0.93f, 0.93f, 0.94f),
                QColor::fromRgbF(0.07f, 0.07f, 0.07f)};
    case MotionCardLook::blue:
        return {QColor::fromRgbF(0.2f, 0.46f, 1.0f), QColor::fromRgbF(0.03f, 0.2f, 0.78f), Qt::white};
    case MotionCardLook::warm:
        return {QColor::fromRgbF(0.99f, 0.66f, 0.24f), QColor::fromRgbF(0.93f, 0.33f, 0.16f), Qt::white};
    }
    return {};
}

const char* motionCardLookTitle(motion::MotionCardLook look) {
    using motion::MotionCardLook;
    switch (look) {
    case MotionCardLook::dark: return "Dark";
    case MotionCardLook::light: return "Light";
    case MotionCardLook::blue: return "Blue";
    case MotionCardLook::warm: return "Warm";
    }
    return "";
}

const char* motionCardTemplateTitle(motion::MotionCardTemplate layout) {
    using motion::MotionCardTemplate;
    switch (layout) {
    case MotionCardTemplate::classic: return "Classic";
    case MotionCardTemplate::badge: return "Label";
    case MotionCardTemplate::bar: return "Bar";
    case MotionCardTemplate::bold: return "Bold";
    }
    return "";
}

// --- Shared tile ------------------------------------------------------------------------------

MotionCardTile::MotionCardTile(const QString& title, double miniatureHeight, bool isSelected,
                               QWidget* parent)
    : QAbstractButton(parent), m_miniatureHeight(miniatureHeight), m_selected(isSelected) {
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(isSelected ? QStringLiteral("selected") : QString());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    m_press.follow(this);
}

void MotionCardTile::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

double MotionCardTile::ringOpacity() const {
    if (m_selected) return 0.9;
    return m_hovered ? 0.25 : 0;
}

QSize MotionCardTile::sizeHint() const {
    return {64, static_cast<int>(m_miniatureHeight + 2 * kRingPadding + kTitleGap + kTitleHeight)};
}

QSize MotionCardTile::minimumSizeHint() const { return {40, sizeHint().height()}; }

void MotionCardTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_press.applyTo(p, QPointF(width() / 2.0, height() / 2.0));
    const QRectF ring(0, 0, width(), m_miniatureHeight + 2 * kRingPadding);
    const QRectF box = ring.adjusted(kRingPadding, kRingPadding, -kRingPadding, -kRingPadding);
    const MotionCardLookColors colors = motionCardLookColors(look());
    QPainterPath shape;
    shape.addRoundedRect(box, 9, 9);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, colors.top);
    gradient.setColorAt(1, colors.bottom);
    p.fillPath(shape, gradient);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    QPainterPath edge;
    edge.addRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 8.75, 8.75);
    p.strokePath(edge, QPen(ui::alpha(primary, 0.12), 0.5));
    p.save();
    p.setClipPath(shape);
    paintMiniature(p, box.center(), colors.ink);
    p.restore();
    if (ringOpacity() > 0) {
        QPainterPath ringPath;
        ringPath.addRoundedRect(ring.adjusted(0.75, 0.75, -0.75, -0.75), 11.25, 11.25);
        p.strokePath(ringPath, QPen(ui::alpha(primary, ringOpacity()), 1.5));
    }
    p.setPen(m_selected ? primary : ui::tokens::textSecondary.resolve(this));
    ui::drawInterfaceText(p, QRectF(0, ring.bottom() + kTitleGap, width(), kTitleHeight), Qt::AlignCenter, text(),
                          ui::interfaceFont(11.5, QFont::Medium));
}

void MotionCardTile::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MotionCardTile::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- Template tile ----------------------------------------------------------------------------

MotionCardTemplateTile::MotionCardTemplateTile(motion::MotionCardTemplate layout,
                                               motion::MotionCardLook look, bool isSelected,
                                               QWidget* parent)
    : MotionCardTile(QString::fromUtf8(motionCardTemplateTitle(layout)), 44, isSelected, parent),
      m_layout(layout), m_look(look) {
    setToolTip(text() + QStringLiteral(" template"));
}

void MotionCardTemplateTile::setLook(motion::MotionCardLook look) {
    if (m_look == look) return;
    m_look = look;
    update();
}

void MotionCardTemplateTile::paintMiniature(QPainter& p, QPointF c, const QColor& ink) const {
    using motion::MotionCardTemplate;
    const QColor faint = ui::alpha(ink, 0.55);
    switch (m_layout) {
    case MotionCardTemplate::classic:  // title over subtitle, 5 apart (stack 14 high)
        capsule(p, centred(c + QPointF(0, -4), 34, 6), ink);
        capsule(p, centred(c + QPointF(0, 5.5), 20, 3), faint);
        break;
    case MotionCardTemplate::badge:  // a badge over the title (stack 17 high)
        capsule(p, centred(c + QPointF(0, -5.5), 18, 6), ui::alpha(ink, 0.3));
        capsule(p, centred(c + QPointF(0, 5.5), 34, 6), ink);
        break;
    case MotionCardTemplate::bar: {  // a side bar beside the leading-aligned lines (40.5 wide)
        const double left = c.x() - 40.5 / 2;
        capsule(p, QRectF(left, c.y() - 10, 2.5, 20), ink);
        capsule(p, QRectF(left + 6.5, c.y() - 7, 34, 6), ink);
        capsule(p, QRectF(left + 6.5, c.y() + 4, 20, 3), faint);
        break;
    }
    case MotionCardTemplate::bold:  // a heavy title, a rule and the subtitle (stack 20.5 high)
        capsule(p, centred(c + QPointF(0, -6.25), 36, 8), ink);
        p.fillRect(centred(c + QPointF(0, 2.5), 14, 1.5), ui::alpha(ink, 0.45));
        capsule(p, centred(c + QPointF(0, 8.75), 20, 3), faint);
        break;
    }
}

// --- Look tile --------------------------------------------------------------------------------

MotionCardLookTile::MotionCardLookTile(motion::MotionCardLook look, bool isSelected, QWidget* parent)
    : MotionCardTile(QString::fromUtf8(motionCardLookTitle(look)), 38, isSelected, parent),
      m_look(look) {
    setToolTip(text() + QStringLiteral(" scene"));
}

void MotionCardLookTile::paintMiniature(QPainter& p, QPointF c, const QColor& ink) const {
    p.setFont(ui::interfaceFont(14, QFont::Bold));
    p.setPen(ink);
    p.drawText(centred(c, 60, 24), Qt::AlignCenter, QStringLiteral("Aa"));
}

}  // namespace annotation
