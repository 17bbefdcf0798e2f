#include "studio/inspector/ZoomLookTiles.h"

#include <algorithm>
#include <cmath>

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>

#include "annotation/editor/look/TiltPreset.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/InterfaceText.h"

namespace studio {

QPainterPath zoomRampPath(zoom::ZoomStyle style, double ramp, double depth, const QRectF& rect) {
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    const double W = rect.width(), H = rect.height();
    const double rise = std::clamp(depth, 0.1, 1.0) * H;
    const double top = maxY - rise;
    const double r = style == zoom::ZoomStyle::cut ? 0 : std::min(0.32 * W, ramp);
    QPainterPath path;
    path.moveTo(minX, maxY);
    const auto smoothFall = [&] { path.cubicTo(maxX - 0.45 * r, top, maxX - 0.55 * r, maxY, maxX, maxY); };
    switch (style) {
    case zoom::ZoomStyle::smooth:
        path.cubicTo(minX + 0.55 * r, maxY, minX + 0.45 * r, top, minX + r, top);
        path.lineTo(maxX - r, top);
        smoothFall();
        break;
    case zoom::ZoomStyle::snappy: {
        const double s = 0.6 * r;
        const double overshoot = std::min(0.12 * rise, std::max(0.0, top - minY));
        const double peak = top - overshoot;
        path.cubicTo(minX + 0.35 * s, maxY, minX + 0.6 * s, peak, minX + s, peak);
        path.cubicTo(minX + s + 0.25 * r, peak, minX + r, top, minX + 1.3 * r, top);
        path.lineTo(maxX - 0.9 * r, top);
        path.cubicTo(maxX - 0.4 * r, top, maxX - 0.35 * r, maxY, maxX, maxY);
        break;
    }
    case zoom::ZoomStyle::drift: {
        const double y1 = top + 0.28 * rise;
        path.cubicTo(minX + 0.55 * r, maxY, minX + 0.45 * r, y1, minX + r, y1);
        path.lineTo(maxX - r, top);
        smoothFall();
        break;
    }
    case zoom::ZoomStyle::cut:
        path.lineTo(minX, top);
        path.lineTo(maxX, top);
        path.lineTo(maxX, maxY);
        break;
    }
    path.closeSubpath();
    return path;
}

QPolygonF angleGlyphOutline(zoom::TiltPreset preset, const QRectF& rect) {
    const QRectF R = rect.adjusted(0.75, 0.75, -0.75, -0.75);
    const QRectF card(0, 0, 160, 100);
    const auto corners = zoom::CardAngle::zoomAngle(preset).projection(card, card).projectedCorners(card);
    const QPointF tl = corners[0], tr = corners[1], br = corners[2], bl = corners[3];
    const double top = std::abs(tr.x() - tl.x()), bottom = std::abs(br.x() - bl.x());
    const double left = std::abs(bl.y() - tl.y()), right = std::abs(br.y() - tr.y());
    const double nw = std::max({top, bottom, 0.001}), nh = std::max({left, right, 0.001});
    const auto inset = [](double edge, double n) { return std::min(0.24, std::max(0.0, 2.5 * (1 - edge / n))); };
    const double fTop = inset(top, nw), fBottom = inset(bottom, nw), fLeft = inset(left, nh), fRight = inset(right, nh);
    const double W = R.width(), H = R.height();
    return QPolygonF({QPointF(R.left() + W * fTop, R.top() + H * fLeft),
                      QPointF(R.right() - W * fTop, R.top() + H * fRight),
                      QPointF(R.right() - W * fBottom, R.bottom() - H * fRight),
                      QPointF(R.left() + W * fBottom, R.bottom() - H * fLeft)});
}

void paintAngleGlyph(QPainter& painter, zoom::TiltPreset preset, const QRectF& rect, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addPolygon(angleGlyphOutline(preset, rect));
    outline.closeSubpath();
    outline.setFillRule(Qt::WindingFill);
    painter.fillPath(outline, ui::alpha(color, 0.3 * color.alphaF()));
    QPen pen(color, 1.1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);
    painter.restore();
}

// --- Tiles

namespace {

constexpr double kTileRadius = 11;
constexpr double kTilePressedScale = 0.95;

// The title: 11.5 points of the interface font, medium.
QFont tileTitleFont() { return ui::interfaceFont(11.5, QFont::Medium); }

}  // namespace

ZoomLookTile::ZoomLookTile(const std::string& title, bool isSelected, int height, QWidget* parent)
    : QAbstractButton(parent), m_selected(isSelected), m_press(kTilePressedScale, this) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    ui::setAccessibleChoice(*this, [this] { return m_selected; }, kTileRadius);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    m_press.follow(this);
}

double ZoomLookTile::fillOpacity() const { return m_selected ? 0.13 : m_hovered ? 0.11 : 0.07; }

QColor ZoomLookTile::tint() const {
    return (m_selected ? ui::tokens::textPrimary : ui::tokens::textSecondary).resolve(this);
}

bool ZoomLookTile::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ZoomLookTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void ZoomLookTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void ZoomLookTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    m_press.applyTo(p, QRectF(rect()).center());
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kTileRadius, kTileRadius);
    // The system's foreground colour: black on light, white on dark.
    p.fillPath(shape, ui::alpha(ui::isDark(this) ? QColor(Qt::white) : QColor(Qt::black), fillOpacity()));
    if (m_selected) p.strokePath(shape, QPen(ui::alpha(primary, 0.9), 1.5));
    const QColor ink = tint();
    paintGlyph(p, glyphFrame(), ink);
    p.setPen(ink);
    const QFont title = tileTitleFont();
    ui::drawInterfaceText(p, QRectF(2, height() - 8 - 15, width() - 4, 15), Qt::AlignHCenter | Qt::AlignVCenter,
                          ui::InterfaceTextMetrics(title).elidedText(text(), Qt::ElideRight, width() - 4), title);
}

// --- Motion tile

ZoomMotionTile::ZoomMotionTile(zoom::ZoomStyle style, const std::string& title, bool isSelected, QWidget* parent)
    // The ramp 4 below the top inset and 20 high, then 5 to the title's line of 15.
    : ZoomLookTile(title, isSelected, 8 + 4 + 20 + 5 + 15 + 8, parent), m_style(style) {}

QRectF ZoomMotionTile::glyphFrame() const { return QRectF(7, 8 + 4, width() - 14, 20); }

void ZoomMotionTile::paintGlyph(QPainter& painter, const QRectF& frame, const QColor& tint) {
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, ui::alpha(tint, 0.85));
    fill.setColorAt(1, ui::alpha(tint, 0.35));
    painter.fillPath(zoomRampPath(m_style, 12, 0.62, frame), fill);
}

// --- Angle tile

StudioAngleTile::StudioAngleTile(zoom::TiltPreset preset, bool isSelected, QWidget* parent)
    : ZoomLookTile(angleTileTitle(preset), isSelected, 66, parent), m_preset(preset) {
    setToolTip(QString::fromStdString(angleTileHelp(preset)));
}

QRectF StudioAngleTile::glyphFrame() const { return QRectF((width() - 34) / 2.0, 8 + 4, 34, 22); }

void StudioAngleTile::paintGlyph(QPainter& painter, const QRectF& frame, const QColor& tint) {
    paintAngleGlyph(painter, m_preset, frame, tint);
}

std::string angleTileTitle(zoom::TiltPreset preset) {
    if (preset == zoom::TiltPreset::back) return "Lean";
    return std::string(annotation::title(preset));
}

std::string angleTileHelp(zoom::TiltPreset preset) {
    if (preset == zoom::TiltPreset::flat) return "No turn - only the zoom";
    return "Turn the screen " + QString::fromStdString(angleTileTitle(preset)).toLower().toStdString() +
           " during this zoom";
}

}  // namespace studio
