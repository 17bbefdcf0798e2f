#include "studio/model/StudioDefaults.h"

#include "foundation/JsonCoding.h"
#include "platform/Defaults.h"

namespace studio {

namespace json = foundation::json;

VideoCompressionSettings recordingDefaultExportSettings(const platform::Defaults& defaults) {
    if (const auto data = defaults.data(kRecordingExportDefaultSettingsKey)) {
        if (auto stored = json::decode<VideoCompressionSettings>(data->bytes, json::Coding::Session)) return *stored;
    }
    VideoCompressionSettings settings;
    settings.resolution = VideoCompressionResolution::p1080;
    settings.frameRate = VideoExportFrameRate::fps60;
    return settings;
}

std::vector<zoom::ZoomCue> applyingNewZoomLook(std::vector<zoom::ZoomCue> cues, const platform::Defaults& defaults) {
    const auto stored = defaults.object(kNewZoomLookKey);
    if (!stored || !stored->is_object()) return cues;
    zoom::ZoomStyle style = zoom::ZoomStyle::smooth;
    zoom::TiltPreset angle = zoom::TiltPreset::flat;
    if (const auto found = stored->find("style"); found != stored->end() && found->is_string()) {
        style = json::enumFromName<zoom::ZoomStyle>(found->get<std::string>()).value_or(zoom::ZoomStyle::smooth);
    }
    if (const auto found = stored->find("angle"); found != stored->end() && found->is_string()) {
        angle = json::enumFromName<zoom::TiltPreset>(found->get<std::string>()).value_or(zoom::TiltPreset::flat);
    }
    for (auto& cue : cues) {
        cue.style = style;
        cue.angle = angle;
        cue.skipsEasing = false;
    }
    return cues;
}

}  // namespace studio
