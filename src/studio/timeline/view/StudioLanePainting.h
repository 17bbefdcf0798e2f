#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QHelpEvent;
class QPainter;
class QWidget;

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
// The same part way between the two, `selection` 0 (not selected) … 1 (selected).
void paintLaneBlockBorder(QPainter& painter, const QRectF& block, double cornerRadius, double selection);

// Shows `tip` for a hover over the block's shape and lets the event go on to the lane elsewhere.
// Returns true: the event is dealt with.
bool showLaneTip(QWidget& block, QHelpEvent& help, bool overBlock, const QString& tip);

}  // namespace studio
