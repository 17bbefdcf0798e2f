#include "studio/inspector/ZoomAimPad.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/Shadow.h"

namespace studio {

ZoomAimGeometry zoomAimGeometry(QSizeF size, zoom::Point point, double depth) {
    const double W = size.width(), H = size.height();
    const double factor = std::max(1.0, depth);
    ZoomAimGeometry geometry;
    geometry.box = QSizeF(W / factor, H / factor);
    geometry.dot = QPointF(point.x * W, point.y * H);
    const double bw = geometry.box.width(), bh = geometry.box.height();
    geometry.boxCentre = QPointF(std::min(std::max(geometry.dot.x(), bw / 2), W - bw / 2),
                                 std::min(std::max(geometry.dot.y(), bh / 2), H - bh / 2));
    const QPointF apart = geometry.dot - geometry.boxCentre;
    geometry.showsHeldCentre = std::hypot(apart.x(), apart.y()) > 3;
    return geometry;
}

zoom::Point zoomAimPoint(QPointF location, QSizeF size) {
    const auto unit = [](double at, double extent) {
        const double v = extent > 1 ? at / extent : at;
        return std::clamp(v, 0.0, 1.0);
    };
    return zoom::Point{unit(location.x(), size.width()), unit(location.y(), size.height())};
}

double zoomAimPadHeight(double width, double aspect) { return width / std::max(0.3, aspect); }

ZoomAimPad::ZoomAimPad(Fields fields, QWidget* parent) : QWidget(parent), m_fields(std::move(fields)) {
    setAccessibleName("Zoom aim");
    setCursor(Qt::CrossCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ZoomAimPad::setPoint(zoom::Point point) {
    m_fields.point = point;
    update();
}

void ZoomAimPad::setScreen(std::optional<QImage> screen) {
    m_fields.screen = std::move(screen);
    update();
}

int ZoomAimPad::heightForWidth(int width) const {
    return static_cast<int>(std::lround(zoomAimPadHeight(width, m_fields.aspect)));
}

QSize ZoomAimPad::sizeHint() const { return {300, heightForWidth(300)}; }

void ZoomAimPad::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Inside a plain box layout the height follows the width only when asked for.
    const int wanted = heightForWidth(width());
    if (minimumHeight() != wanted) setFixedHeight(wanted);
}

void ZoomAimPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = this->size();
    const QRectF frame(QPointF(0, 0), size);
    const ZoomAimGeometry g = zoomAimGeometry(size, m_fields.point, m_fields.zoom);
    const QColor accent = ui::tokens::accent.resolve(this);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const bool hasImage = m_fields.screen && !m_fields.screen->isNull();

    QPainterPath field;
    field.addRoundedRect(frame, 8, 8);
    p.fillPath(field, ui::tokens::controlFill.resolve(this));
    const QRectF box(g.boxCentre - QPointF(g.box.width() / 2, g.box.height() / 2), g.box);
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 4, 4);
    if (hasImage) {
        p.save();
        p.setClipPath(field);
        p.drawImage(frame, *m_fields.screen);
        p.fillPath(field.subtracted(boxPath), QColor(0, 0, 0, int(std::lround(0.45 * 255))));
        p.restore();
    }
    p.setPen(QPen(ui::alpha(primary, 0.08), 1));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(size.width() * i / 3, 0), QPointF(size.width() * i / 3, size.height()));
        p.drawLine(QPointF(0, size.height() * i / 3), QPointF(size.width(), size.height() * i / 3));
    }
    if (!hasImage) p.fillPath(boxPath, ui::alpha(accent, 0.12));
    QPainterPath boxEdge;
    boxEdge.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3.25, 3.25);
    p.strokePath(boxEdge, QPen(hasImage ? QColor(Qt::white) : ui::alpha(accent, 0.8), 1.5));
    if (g.showsHeldCentre) {
        QPen dashed(ui::alpha(Qt::white, 0.85), 1.2);
        dashed.setDashPattern({3 / 1.2, 3 / 1.2});
        p.setPen(dashed);
        p.drawLine(g.dot, g.boxCentre);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(g.boxCentre, 2.5, 2.5);
    }
    // The aimed dot, with its soft accent shadow a point below.
    p.setPen(Qt::NoPen);
    QPainterPath dot;
    dot.addEllipse(g.dot, 7, 7);
    ui::paintShadow(p, dot, ui::ShadowStyle{accent, 0.4, 3, QPointF(0, 1)});
    p.setBrush(accent);
    p.drawEllipse(g.dot, 7, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2.5));
    p.drawEllipse(g.dot, 7 - 1.25, 7 - 1.25);
}

void ZoomAimPad::dragTo(QPointF location) {
    if (!m_dragging) {
        m_dragging = true;
        if (onBegan) onBegan();
    }
    if (onChange) onChange(zoomAimPoint(location, size()));
}

void ZoomAimPad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragTo(event->position());
}

void ZoomAimPad::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) dragTo(event->position());
}

void ZoomAimPad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging) return;
    m_dragging = false;
    if (onEnded) onEnded();
}

}  // namespace studio
