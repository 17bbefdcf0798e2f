#include "ui/widgets/StudioSurfaces.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"

namespace ui {

void paintStudioAmbientFloor(QPainter& painter, const QRectF& rect, const QWidget* context) {
    painter.fillRect(rect, tokens::canvasBackground.resolve(context));
}

namespace {

QColor cardFill(const QWidget* context, double opacity) {
    QColor fill = tokens::cardBackground.resolve(context);
    if (isDark(context)) fill.setAlphaF(static_cast<float>(opacity));
    return fill;
}

}  // namespace

void paintStudioCardBackground(QPainter& painter, const QRectF& rect, double radius, double opacity,
                               const QWidget* context, const QRect& area) {
    // Two points in from the edge (its line and antialiasing) and clear of the corners' curves
    // the card is its fill alone; in the light appearance the shadow lies under an opaque fill.
    constexpr double kEdge = 2;
    const QRectF across = rect.adjusted(radius, kEdge, -radius, -kEdge);
    const QRectF down = rect.adjusted(kEdge, radius, -kEdge, -radius);
    if (across.contains(QRectF(area)) || down.contains(QRectF(area))) {
        painter.fillRect(area, cardFill(context, opacity));
        return;
    }
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    paintStudioCardBackground(painter, rect, radius, opacity, context);
    painter.restore();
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
    painter.fillPath(card, cardFill(context, opacity));
    QPainterPath edge;
    edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(edge, QPen(dark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.04f), 1));
    painter.restore();
}

}  // namespace ui
