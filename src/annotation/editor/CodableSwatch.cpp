#include "annotation/editor/CodableSwatch.h"

#include <tuple>

#include "annotation/engine/FiniteCoding.h"

namespace annotation {

namespace json = foundation::json;

CodableSwatch CodableSwatch::from(const AnnotationSwatch& swatch) {
    return {swatch.id, swatch.title, swatch.red, swatch.green, swatch.blue, swatch.alpha};
}

AnnotationSwatch CodableSwatch::swatch() const { return {id, title, red, green, blue, alpha}; }

void CodableSwatch::encode(json::ObjectWriter& out) const {
    out.set("id", id)
        .set("title", title)
        .set("red", red)
        .set("green", green)
        .set("blue", blue)
        .set("alpha", alpha);
}

std::expected<CodableSwatch, json::DecodeError> CodableSwatch::decode(const json::ObjectReader& in) {
    CodableSwatch swatch;
    swatch.id = in.required<std::string>("id");
    swatch.title = in.required<std::string>("title");
    swatch.red = in.required<Finite<double>>("red").value;
    swatch.green = in.required<Finite<double>>("green").value;
    swatch.blue = in.required<Finite<double>>("blue").value;
    swatch.alpha = in.required<Finite<double>>("alpha").value;
    return in.finish(swatch);
}

}  // namespace annotation
