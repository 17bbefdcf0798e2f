#pragma once

#include <QRectF>
#include <QWidget>

class QPainter;

namespace ui {

// The floor of the editor windows: their whole area in the floor colour (#F4F3F0 light,
// #212121 dark).
void paintStudioAmbientFloor(QPainter& painter, const QRectF& rect, const QWidget* context);

// The card the editors' canvases lie on: a rounded rectangle of `radius` in the panel fill,
// at `opacity` in the dark appearance and opaque in the light one, with a 1-point inner edge
// (white 0.08 dark, black 0.04 light) and, in the light appearance only, a soft shadow of black
// 0.05, radius 12, 4 down.
void paintStudioCardBackground(QPainter& painter, const QRectF& rect, double radius, double opacity,
                               const QWidget* context);
// Paints only `area` of that card, the same pixels as paintStudioCardBackground clipped to it;
// an area clear of the corners and the edge is one plain fill (a playing preview over the card
// has it repainted under every new picture).
void paintStudioCardBackground(QPainter& painter, const QRectF& rect, double radius, double opacity,
                               const QWidget* context, const QRect& area);

}  // namespace ui
