#pragma once

#include <vector>

#include "annotation/engine/Vec.h"

namespace annotation {

// An axis-aligned rectangle: its minimum corner and its size. No stored form.
struct Box {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    bool operator==(const Box&) const = default;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + w; }
    double maxY() const { return y + h; }
    Vec center() const { return {x + w / 2, y + h / 2, 1}; }

    // The smallest box holding every point; the zero box for none. NaN never widens it.
    static Box fromPoints(const std::vector<Vec>& points);
    // The smallest box holding every box; the zero box for none. A box with a negative size
    // adds its corners as they stand, without reordering.
    static Box unite(const std::vector<Box>& boxes);
};

}  // namespace annotation
