#include "ui/widgets/AspectGlyph.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace ui {

QSizeF aspectGlyphInnerSize(std::optional<double> ratio) {
    if (!ratio || !std::isfinite(*ratio) || *ratio <= 0) return {14, 10};
    if (*ratio >= 1) return {14, 14 / *ratio};
    return {14 * *ratio, 14};
}

void paintAspectGlyph(QPainter& p, const QRectF& rect, std::optional<double> ratio, const QColor& color) {
    const QSizeF inner = aspectGlyphInnerSize(ratio);
    const double w = 1.3;
    const QRectF box(rect.center() - QPointF(inner.width() / 2, inner.height() / 2), inner);
    QPen pen(color, w);
    pen.setMiterLimit(10);
    const bool fixed = ratio && std::isfinite(*ratio) && *ratio > 0;
    if (!fixed) pen.setDashPattern({2 / w, 1.5 / w});
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Stroked inside its border.
    p.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), 2 - w / 2, 2 - w / 2);
    p.restore();
}

AspectGlyph::AspectGlyph(std::optional<double> ratio, QWidget* parent) : QWidget(parent), m_ratio(ratio) {
    setFixedSize(16, 14);
}

void AspectGlyph::setRatio(std::optional<double> ratio) {
    m_ratio = ratio;
    update();
}

void AspectGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintAspectGlyph(p, QRectF(rect()), m_ratio, palette().color(QPalette::WindowText));
}

}  // namespace ui
