#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "studio/zoom/ZoomCue.h"

namespace studio {

// What the zoom section offers for the selected zoom, and the words it uses.

inline constexpr std::array kZoomDepths{1.5, 2.0, 2.5, 3.0};
// The depth choice nearest to `zoom`; a tie keeps the smaller (1.75 shows 1.5×, 2.25 shows 2×).
std::size_t nearestZoomDepthIndex(double zoom);

struct ZoomFollowChoice {
    zoom::ZoomAnchorMode mode;
    std::string_view title;
};
inline constexpr std::array kZoomFollowChoices{
    ZoomFollowChoice{zoom::ZoomAnchorMode::pointerAnchor, "Pointer"},
    ZoomFollowChoice{zoom::ZoomAnchorMode::smartAnchor, "Auto"},
    ZoomFollowChoice{zoom::ZoomAnchorMode::pinnedAnchor, "Spot"},
};

struct ZoomMotionChoice {
    zoom::ZoomStyle style;
    std::string_view title;
    std::string_view tooltip;
};
inline constexpr std::array kZoomMotionChoices{
    ZoomMotionChoice{zoom::ZoomStyle::smooth, "Smooth", "Eases in and out, and lands without a bounce."},
    ZoomMotionChoice{zoom::ZoomStyle::snappy, "Snappy", "Quicker in, with a small bounce as it lands."},
    ZoomMotionChoice{zoom::ZoomStyle::drift, "Drift", "Eases in, then keeps pushing in slowly while it holds."},
    ZoomMotionChoice{zoom::ZoomStyle::cut, "Cut", "No easing - straight to the zoom and straight back."},
};

inline constexpr std::array kZoomAngleChoices{zoom::TiltPreset::flat, zoom::TiltPreset::left, zoom::TiltPreset::right,
                                              zoom::TiltPreset::back, zoom::TiltPreset::float_};

// A Spot zoom aimed so near the edge that the zoom stops at the recording's edge and the spot
// sits off-centre (a depth below 1 counts as 1).
bool zoomAimIsNearEdge(zoom::Point point, double zoom);

// The "From Clicks" tooltip for the number of recorded presses.
std::string fromClicksTooltip(std::size_t presses);

// The line shown in place of the zoom list: none while zooms lie on the edited timeline.
std::optional<std::string_view> zoomListHint(std::size_t blocks, std::size_t cues);

}  // namespace studio
