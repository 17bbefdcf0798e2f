#include "studio/timeline/view/StudioLanePainting.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <QPen>

namespace studio {

QPainterPath laneBlockShape(const QRectF& block, double cornerRadius) {
    QPainterPath path;
    const double r = std::min({cornerRadius, block.width() / 2, block.height() / 2});
    path.addRoundedRect(block, r, r);
    return path;
}

// Layers of strokes that widen as they fade approximate the blur; the shape itself is filled
// last at the full colour, under the block's face.
void paintLaneBlockShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                          QPointF offset) {
    painter.save();
    painter.translate(offset);
    const int steps = std::max(2, static_cast<int>(std::ceil(radius * 2)));
    QColor layer = color;
    layer.setAlphaF(color.alphaF() / steps);
    for (int i = steps; i >= 1; --i) {
        painter.strokePath(shape, QPen(layer, 2 * radius * i / steps, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(shape, color);
    painter.restore();
}

void paintLaneBlockBorder(QPainter& painter, const QRectF& block, double cornerRadius, bool selected) {
    paintLaneBlockBorder(painter, block, cornerRadius, selected ? 1.0 : 0.0);
}

void paintLaneBlockBorder(QPainter& painter, const QRectF& block, double cornerRadius, double selection) {
    const double amount = std::clamp(selection, 0.0, 1.0);
    const double width = 1 + amount;
    QColor white(Qt::white);
    white.setAlphaF(float(0.2 + 0.75 * amount));
    const QRectF inner = block.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    const double r = std::max(0.0, std::min({cornerRadius, block.width() / 2, block.height() / 2}) - width / 2);
    painter.drawRoundedRect(inner, r, r);
    painter.restore();
}

bool showLaneTip(QWidget& block, QHelpEvent& help, bool overBlock, const QString& tip) {
    if (overBlock) {
        QToolTip::showText(help.globalPos(), tip, &block);
    } else {
        QToolTip::hideText();
        help.ignore();
    }
    return true;
}

}  // namespace studio
