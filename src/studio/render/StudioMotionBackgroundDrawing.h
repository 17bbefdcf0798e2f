#pragma once

#include <QColor>
#include <QRectF>
#include <array>

#include "studio/document/StudioColorGrade.h"

class QPainter;

namespace studio::render {

// Paints one frame of an animated backdrop over `rect` (y down) and nothing outside it. Keeps
// no state: the same value, time and rectangle give the same pixels, so the export and the live
// preview agree. Any thread, each with its own painter; the painter's state is restored.
void drawMotionBackground(QPainter& painter, const StudioMotionBackground& background, double time,
                          const QRectF& rect);

// The four colours a palette paints with, in order (its swatch shows them too).
std::array<QColor, 4> motionPaletteColors(StudioMotionPalette palette);

}  // namespace studio::render
