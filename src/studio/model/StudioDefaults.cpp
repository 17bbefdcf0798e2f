#include "studio/model/StudioDefaults.h"

#include <cmath>

#include "foundation/JsonCoding.h"
#include "platform/Defaults.h"

namespace studio {

namespace json = foundation::json;

VideoCompressionSettings StudioExportSheetRules::storedDefaultSettings(const platform::Defaults& defaults) {
    if (const auto data = defaults.data(kRecordingExportDefaultSettingsKey)) {
        if (auto stored = json::decode<VideoCompressionSettings>(data->bytes, json::Coding::Session)) return *stored;
    }
    VideoCompressionSettings settings;
    settings.resolution = VideoCompressionResolution::p1080;
    settings.frameRate = VideoExportFrameRate::fps60;
    return settings;
}

ZoomLook ZoomLook::of(const zoom::ZoomCue& cue) {
    return ZoomLook{cue.zoom, cue.skipsEasing ? zoom::ZoomStyle::cut : cue.style,
                    std::string(json::enumName(cue.angle))};
}

std::optional<ZoomLook> ZoomLook::stored(const platform::Defaults& defaults) {
    std::optional<json::Value> stored;
    if (const auto bytes = defaults.data(kNewZoomLookKey)) {
        auto parsed = json::parse(bytes->bytes);
        if (parsed) stored = std::move(*parsed);
    } else {
        // Earlier builds kept the look as a plain object under the key.
        stored = defaults.object(kNewZoomLookKey);
    }
    if (!stored || !stored->is_object()) return std::nullopt;
    const auto zoomValue = stored->find("zoom");
    const auto styleValue = stored->find("style");
    const auto angleValue = stored->find("angle");
    if (zoomValue == stored->end() || !zoomValue->is_number()) return std::nullopt;
    if (styleValue == stored->end() || !styleValue->is_string()) return std::nullopt;
    if (angleValue == stored->end() || !angleValue->is_string()) return std::nullopt;
    const auto style = json::enumFromName<zoom::ZoomStyle>(styleValue->get<std::string>());
    if (!style) return std::nullopt;
    return ZoomLook{zoomValue->get<double>(), *style, angleValue->get<std::string>()};
}

void ZoomLook::store(const ZoomLook& look, platform::Defaults& defaults) {
    if (!std::isfinite(look.zoom)) return;  // not encodable: the previous look stays
    json::Value value = json::Value::object();
    value["zoom"] = look.zoom;
    value["style"] = std::string(json::enumName(look.style));
    value["angle"] = look.angle;
    auto bytes = json::serialize(value, json::Coding::History);  // keys in the order written
    if (!bytes) return;
    defaults.setData(kNewZoomLookKey, foundation::Data{std::move(*bytes)});
}

zoom::TiltPreset ZoomLook::tilt() const {
    return json::enumFromName<zoom::TiltPreset>(angle).value_or(zoom::TiltPreset::flat);
}

std::vector<zoom::ZoomCue> applyingNewZoomLook(std::vector<zoom::ZoomCue> cues, const platform::Defaults& defaults) {
    const auto look = ZoomLook::stored(defaults);
    if (!look) return cues;
    for (auto& cue : cues) {
        cue.style = look->style;
        cue.angle = look->tilt();
        cue.skipsEasing = false;
    }
    return cues;
}

}  // namespace studio
