#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "annotation/engine/AnnotationTool.h"
#include "annotation/engine/ShapeProps.h"
#include "foundation/JsonCoding.h"

namespace annotation {

// The identity of a shape: stored as {"raw": text}, never as a bare string. New ids are the
// canonical upper-case text of a random UUID; ids read from storage are kept as they are.
struct AnnoShapeID {
    std::string raw;

    bool operator==(const AnnoShapeID&) const = default;
    auto operator<=>(const AnnoShapeID&) const = default;

    static AnnoShapeID make();

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<AnnoShapeID, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// The surface a shape lives on. A shape without a layer belongs to the picture.
enum class AnnoShapeLayer { picture, canvas };

// What a shape is, with its properties. Stored as {"<case>": {"_0": <props>}}.
using AnnoShapeKind = std::variant<GeoProps, DrawProps, ArrowProps, TextProps, RedactionProps,
                                   HighlightProps, NumberedProps, MagnifierProps>;

// The case name of a kind ("geo", "draw", …).
std::string_view kindName(const AnnoShapeKind& kind);

// One mark. Its local frame has its origin at the page point (x, y) and is turned by
// `rotation` radians about it (clockwise on screen); sizes and points of the kind are local.
struct AnnoShape {
    AnnoShapeID id;
    double x = 0;
    double y = 0;
    double rotation = 0;
    double opacity = 1;
    AnnoShapeKind kind;
    std::optional<AnnoShapeLayer> layer;

    bool operator==(const AnnoShape&) const = default;

    // The tool the shape belongs to; never `select`.
    AnnotationTool tool() const;
    AnnoShapeLayer surface() const { return layer.value_or(AnnoShapeLayer::picture); }

    template <typename Props>
    const Props* as() const {
        return std::get_if<Props>(&kind);
    }
    template <typename Props>
    Props* as() {
        return std::get_if<Props>(&kind);
    }

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<AnnoShape, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace annotation

template <>
struct std::hash<annotation::AnnoShapeID> {
    std::size_t operator()(const annotation::AnnoShapeID& id) const {
        return std::hash<std::string>{}(id.raw);
    }
};

template <>
struct foundation::json::EnumNames<annotation::AnnoShapeLayer> {
    using T = annotation::AnnoShapeLayer;
    static constexpr std::array cases{std::pair{T::picture, "picture"},
                                      std::pair{T::canvas, "canvas"}};
};

// The kind object holds exactly one key that names a case; other keys are ignored.
template <>
struct foundation::json::Coder<annotation::AnnoShapeKind> {
    static Value encode(const annotation::AnnoShapeKind& kind, Coding coding);
    static std::expected<annotation::AnnoShapeKind, DecodeError> decode(const Value& value,
                                                                        Coding coding,
                                                                        const Path& path);
};
