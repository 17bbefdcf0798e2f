#include "annotation/engine/AnnotationSwatch.h"

#include <bit>
#include <cstdint>
#include <functional>

#include "annotation/engine/FiniteCoding.h"

namespace annotation {

namespace json = foundation::json;

AnnotationSwatch AnnotationSwatch::defaultRed() { return {"red", "Red", 0.97, 0.22, 0.2, 1}; }

AnnotationSwatch AnnotationSwatch::defaultWhite() {
    return {"white", "White", 0.96, 0.96, 0.96, 1};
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
