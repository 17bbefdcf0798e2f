#pragma once

#include <vector>

#include "annotation/engine/Vec.h"

namespace annotation {

struct MatDecomposition {
    double x = 0;
    double y = 0;
    double scaleX = 0;
    double scaleY = 0;
    double rotation = 0;  // radians
    bool operator==(const MatDecomposition&) const = default;
};

// A 2D affine matrix mapping (x, y) to (a·x + c·y + e, b·x + d·y + f). No stored form.
struct Mat {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    bool operator==(const Mat&) const = default;

    static Mat identity() { return {}; }
    // A shape's local space in page space: turned by `rotation` about its own origin, then
    // moved to (x, y).
    static Mat shapeMatrix(double x, double y, double rotation);

    // self · other: `other` is applied first.
    Mat multiplied(const Mat& other) const;
    // No test for a zero determinant: only shape matrices (determinant 1) are inverted.
    Mat inverted() const;
    Vec apply(const Vec& point) const;
    // Maps every point, keeping each one's z.
    std::vector<Vec> apply(const std::vector<Vec>& points) const;
    MatDecomposition decomposed() const;
};

}  // namespace annotation
