#pragma once

#include <optional>
#include <string>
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

// The export sheet's stored default settings, which a recording without stored ones takes: the
// JSON under "recordingExportDefaultSettings", else medium, fast, H.264, 1080p, 60 fps. The sheet
// stores them (`storeDefaultSettings`, beside it in the views); the model, which sits below the
// views, reads them, so the sheet's reading is declared here.
namespace StudioExportSheetRules {
VideoCompressionSettings storedDefaultSettings(const platform::Defaults& defaults);
}  // namespace StudioExportSheetRules

// The look remembered for new zooms, across recordings: {"zoom", "style", "angle"} as JSON
// bytes under "recordingStudio.newZoomLook.v1" (a plain object there, as earlier builds kept
// it, reads too). All three keys must read (a style outside the four names
// fails the record); the angle is free text, resolved to flat where it names no tilt.
struct ZoomLook {
    double zoom = 1.5;
    zoom::ZoomStyle style = zoom::ZoomStyle::smooth;
    std::string angle = "flat";

    bool operator==(const ZoomLook&) const = default;

    // The look of a cue: its zoom, `cut` when it skips easing, its angle's name. A named maker
    // rather than a constructor, so that the look stays an aggregate (`ZoomLook{2.5, ...}`).
    static ZoomLook of(const zoom::ZoomCue& cue);
    static std::optional<ZoomLook> stored(const platform::Defaults& defaults);
    static void store(const ZoomLook& look, platform::Defaults& defaults);
    zoom::TiltPreset tilt() const;
};

// The cues with the remembered look's style and angle and no skipped easing; unchanged when
// none is remembered.
std::vector<zoom::ZoomCue> applyingNewZoomLook(std::vector<zoom::ZoomCue> cues, const platform::Defaults& defaults);

}  // namespace studio
