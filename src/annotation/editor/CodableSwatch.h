#pragma once

#include <expected>
#include <string>

#include "annotation/engine/AnnotationSwatch.h"
#include "foundation/JsonCoding.h"

namespace annotation {

// The strict stored form of a swatch (remembered tool style, picture outline of a look): the
// same six keys as a swatch, but every one of them, "alpha" too, must be present.
struct CodableSwatch {
    std::string id;
    std::string title;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const CodableSwatch&) const = default;

    static CodableSwatch from(const AnnotationSwatch& swatch);
    AnnotationSwatch swatch() const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<CodableSwatch, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace annotation
