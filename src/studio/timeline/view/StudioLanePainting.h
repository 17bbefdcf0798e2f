#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace studio {

// The drawing shared by the blocks of the timeline's lanes (zooms, camera moments, music).

// The block's rounded rectangle: its face, its clip and its hit shape.
QPainterPath laneBlockShape(const QRectF& block, double cornerRadius);

// A soft shadow of `shape` in `color`, blurred over about `radius` points and moved by `offset`.
void paintLaneBlockShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                          QPointF offset);

// The border drawn inside the block's edge: strong white, 2 points, when selected; a faint white
// hairline otherwise.
void paintLaneBlockBorder(QPainter& painter, const QRectF& block, double cornerRadius, bool selected);

}  // namespace studio
