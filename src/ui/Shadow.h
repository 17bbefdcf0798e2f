#pragma once

#include <string_view>

#include <QColor>
#include <QPointF>

class QPainter;
class QImage;
class QPainterPath;
class QRectF;

namespace ui {

// A drop shadow as the interface design gives one: a colour at an opacity, blurred by a radius
// and moved by an offset, in points.
struct ShadowStyle {
    QColor color = Qt::black;
    double opacity = 0;  // multiplies the colour's own alpha
    double radius = 0;   // the blur: a Gaussian of deviation radius / 2
    QPointF offset;
};

// Paints the blurred shadow that `shape` casts (the shape's silhouette in the shadow's colour,
// blurred and moved), to be drawn under the shape itself. The blurred picture is made at the
// painter's device resolution, as coarse as the blur allows, and kept: a shape of the same form
// and size casts its shadow again without being blurred anew, wherever it stands. Any thread.
void paintShadow(QPainter& painter, const QPainterPath& shape, const ShadowStyle& shadow);
// The same for a rounded rectangle.
void paintShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const ShadowStyle& shadow);
// The shadow a picture drawn into `target` casts: its opaque parts' silhouette, blurred and
// moved. Made afresh on each call, so for small pictures. Any thread.
void paintShadow(QPainter& painter, const QImage& picture, const QRectF& target, const ShadowStyle& shadow);
// A symbol (see SymbolIcons.h) drawn over the shadow it casts.
void paintSymbolWithShadow(QPainter& painter, std::string_view name, const QRectF& rect, const QColor& color,
                           double strokeWidth, const ShadowStyle& shadow);

}  // namespace ui
