#pragma once

#include <optional>

#include "annotation/engine/Path.h"
#include "annotation/engine/Vec.h"

namespace annotation {

class StrokePipeline;
struct StrokeOptions;
struct TrackSource;

// Builds the filled outline of an ink stroke with SVG-like commands, each curve relative to
// the current point and the last quadratic control point.
class InkPathSink {
public:
    Path path;
    Vec current{0, 0, 1};
    std::optional<Vec> lastControl;  // none after a move, an arc, a circle or a close

    void move(const Vec& to);
    // A quadratic curve whose control mirrors the last control about the current point (the
    // current point itself when there is none).
    void smoothQuadCurve(const Vec& to);
    // The SVG arc with both radii |radius|, large-arc off and sweep on, from the current point;
    // a zero radius draws a line, an end equal to the current point draws nothing.
    void arc(double radius, const Vec& to);
    void close();
    // The full circle as its own closed subpath; leaves the current point at its left-most
    // point.
    void addCircle(const Vec& center, double radius);
};

// The closed outline of one run of a stroke (a circle for a one-point run): left track
// forward, round cap, right track back, round cap.
void tracePartition(const TrackSource& source, const StrokeOptions& options,
                    std::optional<Vec> startAnchor, InkPathSink& sink);

// The outline of a whole stroke whose radii are computed, cut into runs at elbows and tight
// corners; every run has the same orientation, so the nonzero fill shows their union.
void traceOutline(const StrokePipeline& stroke, const StrokeOptions& options, InkPathSink& sink);

}  // namespace annotation
