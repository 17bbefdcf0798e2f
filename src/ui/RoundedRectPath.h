#pragma once

#include <QPainterPath>
#include <QRectF>

namespace ui {

// The radius of each corner of a rounded rectangle, in points. "Top" is the rectangle's
// maximum y: the outline is built in a y-up space, so a caller drawing into Qt's y-down space
// that wants its visual top corners rounded passes those radii in the bottom fields.
struct PerCornerRadii {
    double topLeft = 0;      // corner at (minX, maxY)
    double topRight = 0;     // corner at (maxX, maxY)
    double bottomLeft = 0;   // corner at (minX, minY)
    double bottomRight = 0;  // corner at (maxX, minY)

    bool operator==(const PerCornerRadii&) const = default;
};

// A closed outline of `rect` whose corners are rounded by their own radius each. Every radius
// is held at half the rectangle's shorter side on its own (no proportional scaling), so two
// neighbouring corners never overlap; a corner of radius 0 is a sharp right angle. Radii are
// expected to be zero or more. Pure: no state, any thread.
QPainterPath roundedRectPath(const QRectF& rect, const PerCornerRadii& radii);

}  // namespace ui
