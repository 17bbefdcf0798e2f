#include "settings/SurfacePlacement.h"

#include <string>

#include "platform/Defaults.h"

namespace settings {

std::string_view rawValue(SurfacePlacement placement) {
    switch (placement) {
        case SurfacePlacement::window: return "window";
        case SurfacePlacement::notch: return "notch";
    }
    return "window";
}

std::optional<SurfacePlacement> surfacePlacementFromRawValue(std::string_view raw) {
    for (SurfacePlacement placement : kAllSurfacePlacements) {
        if (rawValue(placement) == raw) return placement;
    }
    return std::nullopt;
}

bool surfacePlacementIsNotch(const platform::Defaults& defaults) {
    const std::optional<platform::Defaults::Value> stored = defaults.object(kSurfacePlacementKey);
    // Only a stored text counts; a number or a Boolean is not a placement.
    return stored && stored->is_string() &&
           stored->get<std::string>() == rawValue(SurfacePlacement::notch);
}

}  // namespace settings
