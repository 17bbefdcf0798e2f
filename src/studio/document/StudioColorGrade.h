#pragma once

#include <array>
#include <expected>
#include <utility>

#include "foundation/JsonCoding.h"

namespace studio {

// A colour grade of a picture; all four at 0 leave it as it is.
struct StudioColorGrade {
    double brightness = 0;
    double contrast = 0;
    double saturation = 0;
    double warmth = 0;

    bool operator==(const StudioColorGrade&) const = default;
    // Some value is 0.001 or more away from neutral.
    bool isNoticeable() const;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StudioColorGrade, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);
};

enum class StudioMotionStyle { aurora, mesh, waves, bokeh, spin, pulse };
enum class StudioMotionPalette { ocean, sunset, forest, candy, midnight };

// An animated backdrop.
struct StudioMotionBackground {
    StudioMotionStyle style = StudioMotionStyle::aurora;
    StudioMotionPalette palette = StudioMotionPalette::ocean;
    double speed = 1;

    bool operator==(const StudioMotionBackground&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StudioMotionBackground, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::StudioMotionStyle> {
    using S = studio::StudioMotionStyle;
    static constexpr std::array cases{std::pair{S::aurora, "aurora"}, std::pair{S::mesh, "mesh"},
                                      std::pair{S::waves, "waves"},   std::pair{S::bokeh, "bokeh"},
                                      std::pair{S::spin, "spin"},     std::pair{S::pulse, "pulse"}};
};

template <>
struct foundation::json::EnumNames<studio::StudioMotionPalette> {
    using P = studio::StudioMotionPalette;
    static constexpr std::array cases{std::pair{P::ocean, "ocean"}, std::pair{P::sunset, "sunset"},
                                      std::pair{P::forest, "forest"}, std::pair{P::candy, "candy"},
                                      std::pair{P::midnight, "midnight"}};
};
