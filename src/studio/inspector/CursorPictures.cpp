#include "studio/inspector/CursorPictures.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "recorder/CursorShapeGeometry.h"
#include "studio/inspector/StudioCursorChoices.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

QColor colorOf(const recorder::CursorShapeGeometry::Color& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The size factor the shapes are made with: a unit is 0.032 of the size at scale 1.
constexpr double kUnitOfSize = 0.032;

}  // namespace

void paintCursorShape(QPainter& painter, CursorStyle style, QPointF tip, double unit) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto shape = recorder::CursorShapeGeometry::make(style, unit / kUnitOfSize, 1);
    if (!shape || shape->form == recorder::CursorShapeGeometry::Form::arrow) {
        const double length = shape ? shape->radius : 1.05 * unit;
        QPen pen(shape ? colorOf(shape->stroke) : QColor(Qt::white), std::max(1.0, length / 14));
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(shape ? colorOf(shape->fill) : QColor(0x16, 0x16, 0x1a));
        painter.translate(tip);
        painter.drawPath(recorder::CursorShapeGeometry::arrowPath(length));
        painter.restore();
        return;
    }
    if (shape->haloRadius > 0) {
        QRadialGradient glow(tip, shape->haloRadius);
        QColor inner = colorOf(shape->fill);
        inner.setAlphaF(float(shape->haloAlpha));
        QColor outer = inner;
        outer.setAlphaF(0);
        glow.setColorAt(shape->radius / shape->haloRadius, inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(tip, shape->haloRadius, shape->haloRadius);
    }
    painter.setPen(QPen(colorOf(shape->stroke), shape->lineWidth));
    painter.setBrush(colorOf(shape->fill));
    painter.drawEllipse(tip, shape->radius, shape->radius);
    painter.restore();
}

// --- Style tile

CursorStyleTile::CursorStyleTile(CursorStyle style, const std::string& title, bool isSelected, QWidget* parent)
    : ui::ChoiceTile(title, "", isSelected, std::nullopt, parent), m_style(style) {}

void CursorStyleTile::paintEvent(QPaintEvent* event) {
    ui::ChoiceTile::paintEvent(event);
    QPainter p(this);
    if (!isEnabled()) p.setOpacity(0.45);
    const QPointF centre(width() / 2.0, 16);
    const bool arrow = cursorStyleTilts(m_style);
    // An arrow hangs from its tip; a round pointer sits on the glyph's centre.
    paintCursorShape(p, m_style, arrow ? centre - QPointF(5, 9) : centre, arrow ? 17 : 14);
}

// --- Preview

StudioCursorPreview::StudioCursorPreview(Look look, QWidget* parent) : QWidget(parent), m_look(look) {
    setFixedHeight(88);
    setMinimumWidth(120);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    m_ripple.setStartValue(0.0);
    m_ripple.setEndValue(1.0);
    m_ripple.setDuration(1200);
    m_ripple.setEasingCurve(QEasingCurve::OutCubic);
    m_ripple.setLoopCount(-1);
    connect(&m_ripple, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void StudioCursorPreview::setLook(Look look) {
    m_look = look;
    update();
}

void StudioCursorPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_ripples = true;
    if (m_look.showsRipple && !m_look.isHidden && !ui::editorReduceMotion()) m_ripple.start();
}

void StudioCursorPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_ripple.stop();
}

void StudioCursorPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = ui::isDark(this);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(card, ui::tokens::controlFill.resolve(this));
    p.setClipPath(card);
    // A faint dot grid, so a white pointer reads on the light card too.
    p.setPen(Qt::NoPen);
    p.setBrush(ui::alpha(ui::tokens::textPrimary.resolve(this), dark ? 0.10 : 0.07));
    for (int y = 8; y < height(); y += 12)
        for (int x = 8; x < width(); x += 12) p.drawEllipse(QPointF(x, y), 0.9, 0.9);

    const bool arrow = cursorStyleTilts(m_look.style);
    const double unit = 16 * std::clamp(m_look.scale, 0.5, 4.0);
    // The hot spot sits in the middle; an arrow hangs from it.
    const QPointF tip(width() / 2.0 - (arrow ? 0.2 * unit : 0), height() / 2.0 - (arrow ? 0.4 * unit : 0));
    if (m_look.showsRipple && !m_look.isHidden && m_ripples) {
        const double t = m_ripple.state() == QAbstractAnimation::Running ? m_ripple.currentValue().toDouble() : 0.55;
        const double radius = (0.3 + 1.2 * t) * unit;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ui::alpha(ui::tokens::accent.resolve(this), 0.8 * (1 - t)), 2));
        p.drawEllipse(tip, radius, radius);
    }
    if (m_look.isHidden) p.setOpacity(0.18);
    p.translate(tip);
    if (arrow && m_look.tilts) p.rotate(-10);
    paintCursorShape(p, m_look.style, QPointF(0, 0), unit);
}

}  // namespace studio
