#include "settings/SurfacePlacement.h"

#include "settings/Settings.h"

namespace settings {

std::string_view rawValue(SurfacePlacement placement) {
    return foundation::json::enumName(placement);
}

std::optional<SurfacePlacement> surfacePlacementFromRawValue(std::string_view raw) {
    return foundation::json::enumFromName<SurfacePlacement>(raw);
}

bool surfacePlacementIsNotch(const platform::Defaults& defaults) {
    return read(defaults, surfacePlacement) == SurfacePlacement::notch;
}

}  // namespace settings
