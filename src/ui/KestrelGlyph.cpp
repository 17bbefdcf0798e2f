#include "ui/KestrelGlyph.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

// The design grid of the mark, y down: its box is x 176…824, y 216…848.
constexpr double kBoxWidth = 648;
constexpr double kBoxHeight = 632;

QPainterPath tailOutline() {
    QPainterPath tail;
    tail.moveTo(176, 848);
    tail.cubicTo(224, 560, 384, 256, 640, 216);
    tail.lineTo(640, 584);
    tail.cubicTo(432, 584, 272, 688, 176, 848);
    tail.closeSubpath();
    return tail;
}

}  // namespace

void drawKestrelGlyph(QPainter& painter, const QRectF& rect) {
    const double k = std::min(rect.width() / kBoxWidth, rect.height() / kBoxHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - 500 * k, rect.center().y() - 532 * k);
    painter.scale(k, k);
    painter.setPen(Qt::NoPen);

    // The tail, everywhere but the disc of radius 228 around the lens.
    QPainterPath gap;
    gap.setFillRule(Qt::OddEvenFill);
    gap.addRect(112, 152, 776, 760);
    gap.addEllipse(QRectF(412, 172, 456, 456));
    const QPainterPath tail = tailOutline().intersected(gap.simplified());

    QLinearGradient fade(QPointF(176, 848), QPointF(640, 400));
    fade.setSpread(QGradient::PadSpread);
    fade.setColorAt(0.0, QColor(0, 0, 0, qRound(0.28 * 255)));
    fade.setColorAt(0.55, QColor(0, 0, 0, qRound(0.7 * 255)));
    fade.setColorAt(1.0, QColor(0, 0, 0, 255));
    painter.setBrush(fade);
    painter.drawPath(tail);

    // The ring, then the pupil.
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(QRectF(456, 216, 368, 368));
    ring.addEllipse(QRectF(512, 272, 256, 256));
    painter.setBrush(Qt::black);
    painter.drawPath(ring);
    painter.drawEllipse(QRectF(546, 306, 188, 188));
    painter.restore();
}

}  // namespace ui
