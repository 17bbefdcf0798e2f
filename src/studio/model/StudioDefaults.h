#pragma once

#include <string_view>
#include <vector>

#include "studio/document/VideoCompressionSettings.h"
#include "studio/zoom/ZoomCue.h"

namespace platform {
class Defaults;
}

namespace studio {

inline constexpr std::string_view kRecordingExportDefaultSettingsKey = "recordingExportDefaultSettings";
inline constexpr std::string_view kNewZoomLookKey = "recordingStudio.newZoomLook.v1";

// The export settings of a recording without stored ones: the JSON under
// "recordingExportDefaultSettings", else medium, fast, H.264, 1080p, 60 fps.
VideoCompressionSettings recordingDefaultExportSettings(const platform::Defaults& defaults);

// The cues with the remembered look for new zooms ({"style", "angle"} under
// "recordingStudio.newZoomLook.v1"): its style and angle (flat for an unknown angle) and no
// skipped easing; unchanged when none is remembered.
std::vector<zoom::ZoomCue> applyingNewZoomLook(std::vector<zoom::ZoomCue> cues, const platform::Defaults& defaults);

}  // namespace studio
