#include "ui/widgets/StudioSurfaces.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"

namespace ui {

void paintStudioAmbientFloor(QPainter& painter, const QRectF& rect, const QWidget* context) {
    painter.fillRect(rect, tokens::canvasBackground.resolve(context));
}

void paintStudioCardBackground(QPainter& painter, const QRectF& rect, double radius, double opacity,
                               const QWidget* context) {
    const bool dark = isDark(context);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(rect, radius, radius);
    if (!dark) {
        // A soft shadow: a few widening, fading copies 4 below the card.
        for (int i = 1; i <= 6; ++i) {
            QPainterPath spread;
            const double grow = i * 2.0;
            spread.addRoundedRect(rect.adjusted(-grow / 2, -grow / 2 + 4, grow / 2, grow / 2 + 4), radius + grow / 2,
                                  radius + grow / 2);
            painter.fillPath(spread, QColor::fromRgbF(0, 0, 0, static_cast<float>(0.05 / 6)));
        }
    }
    QColor fill = tokens::cardBackground.resolve(context);
    if (dark) fill.setAlphaF(static_cast<float>(opacity));
    painter.fillPath(card, fill);
    QPainterPath edge;
    edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(edge, QPen(dark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.04f), 1));
    painter.restore();
}

}  // namespace ui
