#include "studio/inspector/StudioZoomChoices.h"

#include <algorithm>
#include <cmath>

namespace studio {

std::size_t nearestZoomDepthIndex(double zoom) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < kZoomDepths.size(); ++i) {
        if (std::abs(kZoomDepths[i] - zoom) < std::abs(kZoomDepths[best] - zoom)) best = i;
    }
    return best;
}

bool zoomAimIsNearEdge(zoom::Point point, double zoom) {
    const double half = 1 / (2 * std::max(1.0, zoom));
    const auto near = [half](double v) { return v < half - 0.01 || v > 1 - half + 0.01; };
    return near(point.x) || near(point.y);
}

std::string fromClicksTooltip(std::size_t presses) {
    if (presses == 1) return "Make a zoom from the one click in this recording";
    return "Make zooms from the " + std::to_string(presses) + " clicks in this recording";
}

std::optional<std::string_view> zoomListHint(std::size_t blocks, std::size_t cues) {
    if (blocks > 0) return std::nullopt;
    if (cues > 0) return "Click a zoom on the timeline to change it.";
    return "Drag across the zoom lane to zoom in on a moment.";
}

}  // namespace studio
