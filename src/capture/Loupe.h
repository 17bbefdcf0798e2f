#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>

namespace capture {

// The magnifying loupe's source: a square of pixels of the display's frozen snapshot centred
// on the pixel under the pointer, which the canvas enlarges without smoothing.
inline constexpr int kLoupeCells = 15;  // pixels each way; the centre cell is (7, 7)

// The snapshot pixel under `pointer` (display-local points) at `scale` pixels per point:
// column and row from the top-left corner.
QPoint loupeCenterPixel(QPointF pointer, double scale);

// A 15 × 15 opaque picture whose centre cell is the pixel under the pointer; cells beyond the
// snapshot's edges are black. A null snapshot gives a null image (the loupe stays hidden).
QImage loupeImage(const QImage& snapshot, double scale, QPointF pointer);

}  // namespace capture
