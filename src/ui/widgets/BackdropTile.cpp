#include "ui/widgets/BackdropTile.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/Shadow.h"

namespace ui {

namespace {

constexpr double kMargin = 3;
constexpr double kFaceRadius = 8;
constexpr SpringCurve kTileSpring{0.26, 0.78, 0};

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

BackdropTile::BackdropTile(const std::string& title, Painter paintContent, QWidget* parent)
    : QAbstractButton(parent),
      m_paint(std::move(paintContent)),
      m_press(0.93, this),
      m_hover(new MotionAnimation([this](double) { update(); }, 0, this)),
      m_selection(new MotionAnimation([this](double) { update(); }, 0, this)) {
    setToolTip(QString::fromStdString(title));
    setAccessibleName(QString::fromStdString(title));
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(10, 10);
    m_press.follow(this);
}

void BackdropTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    m_selection->animateTo(selected ? 1 : 0, kTileSpring, editorReduceMotion() || !isVisible());
    update();
}

double BackdropTile::faceScale() const {
    if (editorReduceMotion()) return 1;
    return 1 + 0.05 * m_hover->value() * (1 - m_selection->value());
}

void BackdropTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double side = std::min(width(), height());
    const QRectF cell((width() - side) / 2, (height() - side) / 2, side, side);
    const QRectF face = cell.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QPointF centre = cell.center();

    p.save();
    m_press.applyTo(p, centre);
    p.translate(centre);
    p.scale(faceScale(), faceScale());
    p.translate(-centre);
    const QPainterPath shape = rounded(face, kFaceRadius);
    const double hover = std::clamp(m_hover->value(), 0.0, 1.0);
    const double selection = std::clamp(m_selection->value(), 0.0, 1.0);
    if (!editorReduceMotion()) paintShadow(p, shape, {Qt::black, 0.18 * hover, 4, QPointF(0, 2)});
    p.save();
    p.setClipPath(shape);
    if (m_paint) m_paint(p, face);
    p.restore();
    p.setPen(QPen(alpha(tokens::textPrimary.resolve(this), 0.1), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(face.adjusted(0.25, 0.25, -0.25, -0.25), kFaceRadius));
    p.fillPath(shape, alpha(Qt::white, 0.1 * hover * (1 - selection)));
    p.restore();

    // The ring fades in while closing from 1.12 to its place (at its place under reduce motion).
    if (selection > 0) {
        const double scale = editorReduceMotion() ? 1 : 1.12 - 0.12 * selection;
        p.save();
        p.setOpacity(p.opacity() * selection);
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);
        p.setPen(QPen(tokens::accent.resolve(this), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(cell.adjusted(1, 1, -1, -1), 9));
        p.restore();
    }
}

void BackdropTile::enterEvent(QEnterEvent*) {
    m_hovered = true;
    m_hover->animateTo(1, kTileSpring, editorReduceMotion());
}

void BackdropTile::leaveEvent(QEvent*) {
    m_hovered = false;
    m_hover->animateTo(0, kTileSpring, editorReduceMotion());
}

bool BackdropTile::hitButton(const QPoint& pos) const {
    const double side = std::min(width(), height());
    const QRectF cell((width() - side) / 2, (height() - side) / 2, side, side);
    return rounded(cell, 11).contains(QPointF(pos));
}

}  // namespace ui
