#pragma once

#include <array>
#include <string>
#include <utility>

#include "foundation/JsonCoding.h"

namespace motion {

enum class MotionCardLook { dark, light, blue, warm };
enum class MotionCardSize { small, medium, large };
enum class MotionCardTemplate { classic, badge, bar, bold };

// An intro or outro title card of a Motion film: a full-frame title screen. A plain value.
struct MotionCard {
    bool isOn = false;
    std::string title;      // may hold several words and line breaks
    std::string subtitle;   // drawn on one line
    double duration = 2.4;  // seconds asked for; the plan applies its minimum and the beat
    MotionCardLook look = MotionCardLook::dark;
    MotionCardSize size = MotionCardSize::medium;
    bool alignsLeft = false;
    MotionCardTemplate template_ = MotionCardTemplate::classic;  // stored as "template"

    bool operator==(const MotionCard&) const = default;

    // Off, or nothing but white space in both title and subtitle: the card takes no time in
    // the film and is never drawn.
    bool isSkipped() const;
};

// The text without white space and line breaks at either end.
std::string trimmedText(const std::string& text);

}  // namespace motion

template <>
struct foundation::json::EnumNames<motion::MotionCardLook> {
    using T = motion::MotionCardLook;
    static constexpr std::array cases{std::pair{T::dark, "dark"}, std::pair{T::light, "light"},
                                      std::pair{T::blue, "blue"}, std::pair{T::warm, "warm"}};
};

template <>
struct foundation::json::EnumNames<motion::MotionCardSize> {
    using T = motion::MotionCardSize;
    static constexpr std::array cases{std::pair{T::small, "small"}, std::pair{T::medium, "medium"},
                                      std::pair{T::large, "large"}};
};

template <>
struct foundation::json::EnumNames<motion::MotionCardTemplate> {
    using T = motion::MotionCardTemplate;
    static constexpr std::array cases{std::pair{T::classic, "classic"},
                                      std::pair{T::badge, "badge"}, std::pair{T::bar, "bar"},
                                      std::pair{T::bold, "bold"}};
};
