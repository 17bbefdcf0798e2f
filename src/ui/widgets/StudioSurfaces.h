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
// (white 0.08 dark, black 0.04 light). Its shadow is castStudioCardShadow's.
void paintStudioCardBackground(QPainter& painter, const QRectF& rect, double radius, double opacity,
                               const QWidget* context);
// Paints only `area` of that card, the same pixels as paintStudioCardBackground clipped to it;
// an area clear of the corners and the edge is one plain fill (a playing preview over the card
// has it repainted under every new picture).
void paintStudioCardBackground(QPainter& painter, const QRectF& rect, double radius, double opacity,
                               const QWidget* context, const QRect& area);

// Gives `card` (a widget that paints that card over its whole rectangle) the card's shadow, in
// the light appearance only: black 0.05, blur radius 12, 4 down. The shadow lies outside the
// card, so a sibling widget just under it in its parent draws it, and follows the card as it
// moves, resizes, shows and hides.
void castStudioCardShadow(QWidget* card, double radius);

}  // namespace ui

