#pragma once

#include "annotation/engine/ArrowLayout.h"
#include "annotation/engine/PathBuilder.h"

// Paths derived from an arrow's layout, in the arrow's local space: the body, the handle guide
// and the outline of each arrowhead.

namespace annotation {

struct ArrowheadPoints {
    Vec point;  // the tip: the body's end on that side
    Vec base;   // the point on the body at the arrowhead's length from the tip
    bool operator==(const ArrowheadPoints&) const = default;
};

// The head is max(w, min(3w, body length / 5)) long; on an arc body its base lies on the
// handle arc's circle.
ArrowheadPoints arrowheadPoints(const ArrowInfo& info, ArrowTerminal side, double strokeWidth);
// The outline of a head (`kind` other than `none`): `arrow` and `bar` are open, the rest closed.
PathBuilder arrowheadPath(Arrowhead kind, const ArrowheadPoints& points);
// The body from one drawn end to the other; its start (and a straight body's end) carry offset
// and roundness 0, so the hand-drawn style neither shifts nor rounds them.
PathBuilder arrowBodyPath(const ArrowInfo& info);
// The guide through the handles: an arc along the handle arc for a curved arrow, else a line.
PathBuilder arrowHandlePath(const ArrowInfo& info);

}  // namespace annotation
