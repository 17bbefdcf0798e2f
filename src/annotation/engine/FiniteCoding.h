#pragma once

#include <cmath>
#include <expected>
#include <string>

#include "foundation/JsonCoding.h"

namespace annotation {

// A stored number that must be finite. Annotation documents are outside input: a number that
// is not finite is refused where it is read, so no model ever holds one (Vec::decode refuses
// points the same way).
template <typename T>
struct Finite {
    T value{};
};

}  // namespace annotation

namespace foundation::json {

template <typename T>
struct Coder<annotation::Finite<T>> {
    static Value encode(const annotation::Finite<T>& finite, Coding coding) {
        return Coder<T>::encode(finite.value, coding);
    }
    static std::expected<annotation::Finite<T>, DecodeError> decode(const Value& value,
                                                                    Coding coding,
                                                                    const Path& path) {
        auto decoded = Coder<T>::decode(value, coding, path);
        if (!decoded) return std::unexpected(decoded.error());
        if (!std::isfinite(*decoded)) {
            return std::unexpected(
                DecodeError{"The number at “" + path.text() + "” is not finite."});
        }
        return annotation::Finite<T>{std::move(*decoded)};
    }
};

}  // namespace foundation::json
