#include "annotation/engine/Vec.h"

#include <cmath>

namespace annotation {

double Vec::length() const { return std::sqrt(x * x + y * y); }

Vec Vec::unit() const {
    const double len = length();
    if (len == 0) return *this;
    return {x / len, y / len, z};
}

double Vec::angle(const Vec& other) const { return std::atan2(other.y - y, other.x - x); }

Vec Vec::rotated(double angle, const Vec& center) const {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = x - center.x;
    const double dy = y - center.y;
    return {center.x + c * dx - s * dy, center.y + s * dx + c * dy, z};
}

void Vec::encode(foundation::json::ObjectWriter& out) const { out.set("x", x).set("y", y).set("z", z); }

std::expected<Vec, foundation::json::DecodeError> Vec::decode(const foundation::json::ObjectReader& in) {
    Vec v;
    v.x = in.required<double>("x");
    v.y = in.required<double>("y");
    v.z = in.required<double>("z");
    if (!in.failed() && !(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))) {
        return std::unexpected(foundation::json::DecodeError{"A point holds a number that is not finite."});
    }
    return in.finish(v);
}

}  // namespace annotation
