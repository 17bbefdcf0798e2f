#include "annotation/engine/Mat.h"

#include <cmath>
#include <numbers>

namespace annotation {

Mat Mat::shapeMatrix(double x, double y, double rotation) {
    const double cosR = std::cos(rotation);
    const double sinR = std::sin(rotation);
    return {cosR, sinR, -sinR, cosR, x, y};
}

Mat Mat::multiplied(const Mat& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

Mat Mat::inverted() const {
    const double det = a * d - b * c;
    return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
}

Vec Mat::apply(const Vec& p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f, p.z}; }

std::vector<Vec> Mat::apply(const std::vector<Vec>& points) const {
    std::vector<Vec> out;
    out.reserve(points.size());
    for (const Vec& p : points) out.push_back(apply(p));
    return out;
}

MatDecomposition Mat::decomposed() const {
    const double det = a * d - b * c;
    MatDecomposition out{.x = e, .y = f};
    // `!(v == 0)` so that a NaN counts as non-zero.
    if (!(a == 0) || !(b == 0)) {
        const double r = std::sqrt(a * a + b * b);
        out.rotation = b > 0 ? std::acos(a / r) : -std::acos(a / r);
        out.scaleX = r;
        out.scaleY = det / r;
    } else if (!(c == 0) || !(d == 0)) {
        const double s = std::sqrt(c * c + d * d);
        out.rotation = d > 0 ? std::numbers::pi / 2 + std::acos(c / s) : std::numbers::pi / 2 - std::acos(c / s);
        out.scaleX = det / s;
        out.scaleY = s;
    }
    return out;
}

}  // namespace annotation
