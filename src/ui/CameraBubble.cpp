#include "ui/CameraBubble.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace ui {

QImage cameraBubblePicture(const QImage& frame, int side) {
    if (frame.isNull() || side <= 0) return {};
    const int square = std::min(frame.width(), frame.height());
    const QRect centre((frame.width() - square) / 2, (frame.height() - square) / 2, square, square);
    return frame.copy(centre).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void paintCameraBubble(QPainter& painter, const QRectF& square, const QImage& picture) {
    static const QColor kRing(255, 255, 255, int(0.35 * 255));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = square.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath disc;
    disc.addEllipse(circle);
    painter.fillPath(disc, Qt::black);
    if (!picture.isNull()) {
        painter.setClipPath(disc, Qt::IntersectClip);
        painter.drawImage(square, picture);
        painter.setClipping(false);
    }
    painter.setPen(QPen(kRing, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.restore();
}

}  // namespace ui
