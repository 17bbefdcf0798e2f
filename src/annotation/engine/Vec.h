#pragma once

#include <expected>

#include "foundation/JsonCoding.h"

namespace annotation {

// A point or vector in page space (picture pixels, y downward), with the pen pressure of a
// freehand sample in z. Points made from x and y alone carry z = 1. Arithmetic works on x and
// y; z takes no part in it. Equality compares all three exactly.
struct Vec {
    double x = 0;
    double y = 0;
    double z = 1;

    bool operator==(const Vec&) const = default;

    Vec operator+(const Vec& other) const { return {x + other.x, y + other.y, 1}; }
    Vec operator-(const Vec& other) const { return {x - other.x, y - other.y, 1}; }
    Vec operator*(double scalar) const { return {x * scalar, y * scalar, 1}; }

    double length() const;
    double distance(const Vec& other) const { return (other - *this).length(); }
    // The vector divided by its length; a vector of length 0 is returned unchanged.
    Vec unit() const;
    // atan2 of the direction to `other`, in (−π, π].
    double angle(const Vec& other) const;
    Vec lerp(const Vec& other, double t) const { return *this + (other - *this) * t; }
    // Turned by `angle` (clockwise on screen for a positive angle) about `center`.
    Vec rotated(double angle, const Vec& center) const;

    // Stored as {"x":…,"y":…,"z":…}; all three keys are required and must be finite.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<Vec, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);
};

}  // namespace annotation
