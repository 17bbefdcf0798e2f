#pragma once

#include <QRectF>

class QPainter;

namespace ui {

// The program's mark: a lens (ring and pupil) at the upper right with a tail sweeping in from
// the lower left, faint at its far end and cut away in a gap around the ring. Drawn in the
// painter's current state, in opaque black with a black-to-clear tail, centred in `rect` and
// scaled to fit it; the tray tints it, the icons draw it on a tile.
void drawKestrelGlyph(QPainter& painter, const QRectF& rect);

}  // namespace ui
