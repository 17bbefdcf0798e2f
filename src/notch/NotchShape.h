#pragma once

#include <QPainterPath>
#include <QRectF>

namespace notch {

// The outline of everything that drops from the notch: a body hanging from the top edge whose
// two top corners flare outwards into that edge and whose bottom corners are rounded. The
// shell fills, clips and strokes with it; the radii interpolate, so a change of surface morphs
// the outline.
struct NotchShape {
    double topCornerRadius = 0;     // t: size of each flare, also the body's inset from the sides
    double bottomCornerRadius = 0;  // b: nominal radius of the bottom corners

    // The effective bottom radius R in `rect`: 1.3 b, limited so that the corners fit.
    double bottomRadius(const QRectF& rect) const;
    // The control distance k of the bottom corners' curves (R / 5.2): tighter than a circle.
    double controlDistance(const QRectF& rect) const;

    // Starts and ends at the top-left corner of `rect`; no close element is added.
    QPainterPath path(const QRectF& rect) const;

    // Both radii interpolated independently; `progress` 0 gives `from`, 1 gives `to`.
    static NotchShape interpolated(const NotchShape& from, const NotchShape& to, double progress);

    bool operator==(const NotchShape&) const = default;
};

}  // namespace notch
