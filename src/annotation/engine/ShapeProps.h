#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "annotation/engine/AnnotationSwatch.h"
#include "annotation/engine/Vec.h"
#include "foundation/JsonCoding.h"

// The property records of the eight shape kinds and the enumerations they use. Every record is
// a plain value stored as a JSON object keyed by field name; every key is required on reading
// except the optional fields named below, and nothing is filled in from the defaults when a
// record is read.

namespace annotation {

enum class GeoKind { rectangle, ellipse };
enum class AnnoFillStyle { none, solid };
enum class DashStyle { draw, solid, dashed, dotted };
enum class Arrowhead { none, arrow, triangle, square, dot, diamond, inverted, bar };
enum class TextAlign { start, middle, end };
enum class RedactionKind { blur, pixelate };
enum class AnnoFontFamily { pro, compact, rounded };

// Every case of an enumeration, in declaration order (pickers and menus list them so).
template <foundation::json::NamedEnum E>
constexpr auto allCases() {
    constexpr auto& table = foundation::json::EnumNames<E>::cases;
    std::array<E, table.size()> cases{};
    for (size_t i = 0; i < table.size(); ++i) cases[i] = table[i].first;
    return cases;
}

// A rectangle or ellipse filling the local box (0, 0, w, h).
struct GeoProps {
    GeoKind geo = GeoKind::rectangle;
    double w = 100;
    double h = 100;
    AnnotationSwatch swatch = AnnotationSwatch::defaultRed();
    double strokeWidth = 8;
    AnnoFillStyle fill = AnnoFillStyle::none;
    DashStyle dash = DashStyle::solid;
    double cornerRadius = 0;

    bool operator==(const GeoProps&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<GeoProps, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A freehand ink or marker stroke; points are local, z is the pen pressure of each sample.
struct DrawProps {
    std::vector<Vec> points;
    bool isComplete = false;
    bool isPen = false;
    bool isClosed = false;
    AnnotationSwatch swatch = AnnotationSwatch::defaultRed();
    double strokeWidth = 8;
    std::optional<bool> isMarker;  // absent counts as false, but is not equal to false

    bool operator==(const DrawProps&) const = default;
    bool marker() const { return isMarker.value_or(false); }
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<DrawProps, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// An arrow or, with both heads `none`, a plain line; `bend` 0 is straight.
struct ArrowProps {
    Vec start{0, 0, 1};
    Vec end{100, 0, 1};
    double bend = 0;
    Arrowhead arrowheadStart = Arrowhead::none;
    Arrowhead arrowheadEnd = Arrowhead::arrow;
    AnnotationSwatch swatch = AnnotationSwatch::defaultRed();
    double strokeWidth = 8;
    DashStyle dash = DashStyle::solid;

    bool operator==(const ArrowProps&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<ArrowProps, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A text box or callout. The whole record keys the text measuring caches.
struct TextProps {
    std::string text;
    AnnotationSwatch swatch = AnnotationSwatch::defaultRed();
    double fontSize = 48;
    AnnoFontFamily fontFamily = AnnoFontFamily::pro;
    bool isBold = true;
    bool isItalic = false;
    bool isUnderline = false;
    TextAlign align = TextAlign::start;
    double w = 16;
    bool autoSize = true;
    std::optional<bool> isCallout;  // absent counts as false, but is not equal to false

    bool operator==(const TextProps&) const = default;
    bool callout() const { return isCallout.value_or(false); }
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<TextProps, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A blurred or pixelated area; its creators always give every field.
struct RedactionProps {
    RedactionKind kind = RedactionKind::blur;
    double w = 0;
    double h = 0;
    double density = 0;

    bool operator==(const RedactionProps&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RedactionProps, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A spotlight box; its creators always give both fields.
struct HighlightProps {
    double w = 0;
    double h = 0;

    bool operator==(const HighlightProps&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<HighlightProps, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A numbered badge of the given diameter.
struct NumberedProps {
    std::int64_t value = 1;
    double diameter = 64;
    AnnotationSwatch swatch = AnnotationSwatch::defaultRed();

    bool operator==(const NumberedProps&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<NumberedProps, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A magnifying lens over the local box (0, 0, w, h).
struct MagnifierProps {
    double w = 100;
    double h = 100;
    double zoom = 2;
    AnnotationSwatch swatch = AnnotationSwatch::defaultWhite();

    bool operator==(const MagnifierProps&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<MagnifierProps, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace annotation

template <>
struct std::hash<annotation::TextProps> {
    std::size_t operator()(const annotation::TextProps& props) const;
};

template <>
struct foundation::json::EnumNames<annotation::GeoKind> {
    using T = annotation::GeoKind;
    static constexpr std::array cases{std::pair{T::rectangle, "rectangle"},
                                      std::pair{T::ellipse, "ellipse"}};
};

template <>
struct foundation::json::EnumNames<annotation::AnnoFillStyle> {
    using T = annotation::AnnoFillStyle;
    static constexpr std::array cases{std::pair{T::none, "none"}, std::pair{T::solid, "solid"}};
};

template <>
struct foundation::json::EnumNames<annotation::DashStyle> {
    using T = annotation::DashStyle;
    static constexpr std::array cases{std::pair{T::draw, "draw"}, std::pair{T::solid, "solid"},
                                      std::pair{T::dashed, "dashed"},
                                      std::pair{T::dotted, "dotted"}};
};

template <>
struct foundation::json::EnumNames<annotation::Arrowhead> {
    using T = annotation::Arrowhead;
    static constexpr std::array cases{
        std::pair{T::none, "none"},         std::pair{T::arrow, "arrow"},
        std::pair{T::triangle, "triangle"}, std::pair{T::square, "square"},
        std::pair{T::dot, "dot"},           std::pair{T::diamond, "diamond"},
        std::pair{T::inverted, "inverted"}, std::pair{T::bar, "bar"}};
};

template <>
struct foundation::json::EnumNames<annotation::TextAlign> {
    using T = annotation::TextAlign;
    static constexpr std::array cases{std::pair{T::start, "start"}, std::pair{T::middle, "middle"},
                                      std::pair{T::end, "end"}};
};

template <>
struct foundation::json::EnumNames<annotation::RedactionKind> {
    using T = annotation::RedactionKind;
    static constexpr std::array cases{std::pair{T::blur, "blur"},
                                      std::pair{T::pixelate, "pixelate"}};
};

template <>
struct foundation::json::EnumNames<annotation::AnnoFontFamily> {
    using T = annotation::AnnoFontFamily;
    static constexpr std::array cases{std::pair{T::pro, "pro"}, std::pair{T::compact, "compact"},
                                      std::pair{T::rounded, "rounded"}};
};
