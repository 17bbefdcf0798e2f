#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace ui {

// The live camera as a round bubble, drawn the same wherever it shows: in its own window, and
// on the capture overlay while a recording is set up (where the window lies beneath).

// The picture a bubble of `side` pixels shows of a camera picture: its centred square,
// scaled; null for a null picture.
[[nodiscard]] QImage cameraBubblePicture(const QImage& frame, int side);

// Paints the bubble into `square`: a black disc, `picture` (from cameraBubblePicture; may be
// null) cut to the circle, and a faint white ring.
void paintCameraBubble(QPainter& painter, const QRectF& square, const QImage& picture);

}  // namespace ui
