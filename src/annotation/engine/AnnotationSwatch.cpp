#include "annotation/engine/AnnotationSwatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

#include <QColor>

#include "annotation/engine/FiniteCoding.h"

namespace annotation {

namespace json = foundation::json;

AnnotationSwatch AnnotationSwatch::defaultRed() { return {"red", "Red", 0.97, 0.22, 0.2, 1}; }

AnnotationSwatch AnnotationSwatch::defaultWhite() {
    return {"white", "White", 0.96, 0.96, 0.96, 1};
}

namespace {

const std::array<AnnotationSwatch, 10> kPalette{{
    {"black", "Black", 0.02, 0.02, 0.024, 1},
    {"red", "Red", 0.97, 0.22, 0.2, 1},
    {"orange", "Orange", 1.0, 0.53, 0.08, 1},
    {"yellow", "Yellow", 1.0, 0.82, 0.18, 1},
    {"green", "Green", 0.18, 0.72, 0.36, 1},
    {"turquoise", "Turquoise", 0.2, 0.77, 0.72, 1},
    {"blue", "Blue", 0.18, 0.48, 1.0, 1},
    {"purple", "Purple", 0.55, 0.3, 0.95, 1},
    {"pink", "Pink", 1.0, 0.18, 0.43, 1},
    {"white", "White", 0.96, 0.96, 0.96, 1},
}};

const std::array<AnnotationSwatch, 6> kMarkerPalette{
    kPalette[3], kPalette[4], kPalette[5], kPalette[8], kPalette[2], kPalette[7],
};

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

// The component times 255, truncated toward zero; far outside 0…1 it is held at ±2^53 so the
// conversion to an integer stays defined.
long long truncatedByte(double component) {
    constexpr double kLimit = 9007199254740992.0;
    return static_cast<long long>(std::clamp(std::trunc(component * 255), -kLimit, kLimit));
}

}  // namespace

AnnotationSwatch AnnotationSwatch::defaultMarker() { return kPalette[3]; }

std::span<const AnnotationSwatch> AnnotationSwatch::palette() { return kPalette; }

std::span<const AnnotationSwatch> AnnotationSwatch::markerPalette() { return kMarkerPalette; }

AnnotationSwatch AnnotationSwatch::custom(double red, double green, double blue, double alpha) {
    AnnotationSwatch swatch{"", "Custom", finiteOrZero(red), finiteOrZero(green),
                            finiteOrZero(blue), finiteOrZero(alpha)};
    swatch.id = "custom-" + std::to_string(truncatedByte(swatch.red)) + "-" +
                std::to_string(truncatedByte(swatch.green)) + "-" +
                std::to_string(truncatedByte(swatch.blue)) + "-" +
                std::to_string(truncatedByte(swatch.alpha));
    return swatch;
}

AnnotationSwatch AnnotationSwatch::custom(const QColor& color) {
    QColor srgb = color.toRgb();
    if (!srgb.isValid()) srgb = color;
    return custom(srgb.redF(), srgb.greenF(), srgb.blueF(), srgb.alphaF());
}

AnnoColor AnnotationSwatch::contrastColor() const {
    return isLight() ? AnnoColor::black(0.22) : AnnoColor::white(0.42);
}

AnnoColor AnnotationSwatch::inkColor() const {
    return isLight() ? AnnoColor::black() : AnnoColor::white();
}

void AnnotationSwatch::encode(json::ObjectWriter& out) const {
    out.set("id", id)
        .set("title", title)
        .set("red", red)
        .set("green", green)
        .set("blue", blue)
        .set("alpha", alpha);
}

std::expected<AnnotationSwatch, json::DecodeError> AnnotationSwatch::decode(
    const json::ObjectReader& in) {
    AnnotationSwatch swatch;
    swatch.id = in.required<std::string>("id");
    swatch.title = in.required<std::string>("title");
    swatch.red = in.required<Finite<double>>("red").value;
    swatch.green = in.required<Finite<double>>("green").value;
    swatch.blue = in.required<Finite<double>>("blue").value;
    swatch.alpha = in.value<Finite<double>>("alpha", Finite<double>{1}).value;
    return in.finish(swatch);
}

void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void hashCombine(std::size_t& seed, double value) {
    if (value == 0) value = 0.0;  // −0 hashes as +0
    hashCombine(seed, static_cast<std::size_t>(std::bit_cast<std::uint64_t>(value)));
}

}  // namespace annotation

std::size_t std::hash<annotation::AnnotationSwatch>::operator()(
    const annotation::AnnotationSwatch& swatch) const {
    std::size_t seed = 0;
    annotation::hashCombine(seed, std::hash<std::string>{}(swatch.id));
    annotation::hashCombine(seed, std::hash<std::string>{}(swatch.title));
    annotation::hashCombine(seed, swatch.red);
    annotation::hashCombine(seed, swatch.green);
    annotation::hashCombine(seed, swatch.blue);
    annotation::hashCombine(seed, swatch.alpha);
    return seed;
}
