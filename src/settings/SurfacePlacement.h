#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/JsonCoding.h"

namespace platform {
class Defaults;
}

namespace settings {

// Where the Library and Settings open: in their own window (the default) or as notch sheets.
// Stored as the case name (settings::surfacePlacement).
enum class SurfacePlacement { window, notch };

inline constexpr std::array kAllSurfacePlacements{SurfacePlacement::window,
                                                  SurfacePlacement::notch};

std::string_view rawValue(SurfacePlacement placement);
// Exact, case-sensitive match of a raw value; anything else is none.
std::optional<SurfacePlacement> surfacePlacementFromRawValue(std::string_view raw);

// True only when the text "notch" is stored; an absent key, "window", "Notch" or anything
// else reads as the window placement. Reads the defaults on every call.
bool surfacePlacementIsNotch(const platform::Defaults& defaults);

}  // namespace settings

template <>
struct foundation::json::EnumNames<settings::SurfacePlacement> {
    static constexpr std::array cases{std::pair{settings::SurfacePlacement::window, "window"},
                                      std::pair{settings::SurfacePlacement::notch, "notch"}};
};
