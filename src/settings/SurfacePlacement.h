#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace platform {
class Defaults;
}

namespace settings {

// Where the Library and Settings open: in their own window (the default) or as notch sheets.
// Stored under kSurfacePlacementKey as the case name.
enum class SurfacePlacement { window, notch };

inline constexpr std::string_view kSurfacePlacementKey = "surfacePlacement";
inline constexpr std::array kAllSurfacePlacements{SurfacePlacement::window,
                                                  SurfacePlacement::notch};

std::string_view rawValue(SurfacePlacement placement);
// Exact, case-sensitive match of a raw value; anything else is none.
std::optional<SurfacePlacement> surfacePlacementFromRawValue(std::string_view raw);

// True only when the text "notch" is stored; an absent key, "window", "Notch" or anything
// else reads as the window placement. Reads the defaults on every call.
bool surfacePlacementIsNotch(const platform::Defaults& defaults);

}  // namespace settings
