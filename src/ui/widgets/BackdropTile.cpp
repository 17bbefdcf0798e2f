#include "ui/widgets/BackdropTile.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"

namespace ui {

namespace {

constexpr double kMargin = 3;
constexpr double kFaceRadius = 8;

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

BackdropTile::BackdropTile(const std::string& title, Painter paintContent, QWidget* parent)
    : QAbstractButton(parent), m_paint(std::move(paintContent)), m_press(0.93, this) {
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
    update();
}

double BackdropTile::faceScale() const { return m_hovered && !m_selected && !editorReduceMotion() ? 1.05 : 1; }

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
    if (m_hovered && !editorReduceMotion()) {
        for (int i = 4; i >= 1; --i)
            p.fillPath(rounded(face.translated(0, 2).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), kFaceRadius + i / 2.0),
                       QColor(0, 0, 0, static_cast<int>(0.18 * 255 / 5)));
    }
    p.save();
    p.setClipPath(shape);
    if (m_paint) m_paint(p, face);
    p.restore();
    p.setPen(QPen(alpha(tokens::textPrimary.resolve(this), 0.1), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(face.adjusted(0.25, 0.25, -0.25, -0.25), kFaceRadius));
    if (m_hovered && !m_selected) p.fillPath(shape, alpha(Qt::white, 0.1));
    p.restore();

    if (m_selected) {
        p.setPen(QPen(tokens::accent.resolve(this), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(cell.adjusted(1, 1, -1, -1), 9));
    }
}

void BackdropTile::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void BackdropTile::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

bool BackdropTile::hitButton(const QPoint& pos) const {
    const double side = std::min(width(), height());
    const QRectF cell((width() - side) / 2, (height() - side) / 2, side, side);
    return rounded(cell, 11).contains(QPointF(pos));
}

}  // namespace ui
