#pragma once

#include <optional>
#include <vector>

#include "annotation/engine/Vec.h"

namespace annotation {

// Angles in radians. normalizedAngle brings an angle into [0, 2π) (never −0); the forward
// sweep is the positive turn from one angle to another in [0, 2π), the backward sweep 2π minus
// it, in (0, 2π] (equal angles give 2π).
double normalizedAngle(double angle);
double angleSweepForward(double from, double to);
double angleSweepBackward(double from, double to);

// A closed path joins its last point to its first; an open path joins consecutive points only.
// Edges that merely touch or lie on one line don't cross.
bool pathsCrossClosedClosed(const std::vector<Vec>& first, const std::vector<Vec>& second);
bool pathsCrossClosedOpen(const std::vector<Vec>& closed, const std::vector<Vec>& open);

// Where the segment from `start` to `end` crosses the path's edges, in edge order (z = 1);
// nothing when it crosses none. A segment through a vertex reports it once.
std::optional<std::vector<Vec>> segmentCrossingsClosed(const Vec& start, const Vec& end,
                                                       const std::vector<Vec>& path);
std::optional<std::vector<Vec>> segmentCrossingsOpen(const Vec& start, const Vec& end,
                                                     const std::vector<Vec>& path);

// Where the circle crosses the path's edges, in edge order; a tangent touch doesn't count.
std::optional<std::vector<Vec>> circleCrossingsClosed(const Vec& center, double radius,
                                                      const std::vector<Vec>& path);
std::optional<std::vector<Vec>> circleCrossingsOpen(const Vec& center, double radius,
                                                    const std::vector<Vec>& path);

}  // namespace annotation
