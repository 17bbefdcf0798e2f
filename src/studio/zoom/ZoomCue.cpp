#include "studio/zoom/ZoomCue.h"

#include <cmath>
#include <optional>

namespace studio::zoom {

namespace json = foundation::json;

double unitClamp(double value) {
    if (!std::isfinite(value)) return 0.5;
    if (value <= 0) return 0;
    if (value > 1) return 1;
    return value;
}

void ZoomCue::encode(json::ObjectWriter& out) const {
    out.set("id", id).set("start", start).set("end", end).set("zoom", zoom).set("anchorMode", anchorMode);
    out.set("pinnedPoint", std::vector<double>{unitClamp(pinnedPoint.x), unitClamp(pinnedPoint.y)});
    out.set("boundsBias", unitClamp(boundsBias))
        .set("isEnabled", isEnabled)
        .set("isImplicit", isImplicit)
        .set("skipsEasing", skipsEasing)
        .set("style", style);
    if (angle != TiltPreset::flat) out.set("angle", angle);
}

std::expected<ZoomCue, json::DecodeError> ZoomCue::decode(const json::ObjectReader& in) {
    ZoomCue cue;
    if (auto id = in.optional<foundation::Uuid>("id")) cue.id = *id;
    cue.start = in.required<double>("start");
    cue.end = in.required<double>("end");
    cue.zoom = in.value<double>("zoom", 2.0);
    cue.anchorMode = in.value("anchorMode", ZoomAnchorMode::pointerAnchor);
    const auto point = in.optional<std::vector<double>>("pinnedPoint");
    if (point) {
        if (point->size() != 2) {
            return std::unexpected(json::DecodeError{"“pinnedPoint” is not a pair of numbers."});
        }
        cue.pinnedPoint = Point{unitClamp((*point)[0]), unitClamp((*point)[1])};
    }
    cue.boundsBias = unitClamp(in.value<double>("boundsBias", 0.25));
    cue.isEnabled = in.value<bool>("isEnabled", true);
    cue.isImplicit = in.value<bool>("isImplicit", false);
    cue.skipsEasing = in.value<bool>("skipsEasing", false);
    cue.style = in.value("style", ZoomStyle::smooth);
    cue.angle = in.value("angle", TiltPreset::flat);
    return in.finish(cue);
}

std::expected<ZoomCue, json::DecodeError> ZoomCue::fromKept(const studio::ZoomCue& kept, const json::Path& path) {
    return json::Coder<ZoomCue>::decode(kept.fields, json::Coding::Session, path);
}

studio::ZoomCue ZoomCue::kept() const {
    return studio::ZoomCue{json::Coder<ZoomCue>::encode(*this, json::Coding::Session)};
}

std::expected<std::vector<ZoomCue>, json::DecodeError> cuesFromKept(const std::vector<studio::ZoomCue>& kept) {
    std::vector<ZoomCue> cues;
    cues.reserve(kept.size());
    for (const auto& record : kept) {
        auto cue = ZoomCue::fromKept(record);
        if (!cue) return std::unexpected(cue.error());
        cues.push_back(*cue);
    }
    return cues;
}

std::vector<studio::ZoomCue> keptCues(const std::vector<ZoomCue>& cues) {
    std::vector<studio::ZoomCue> kept;
    kept.reserve(cues.size());
    for (const auto& cue : cues) kept.push_back(cue.kept());
    return kept;
}

std::expected<std::vector<ZoomCue>, json::DecodeError> readStartingZooms(std::string_view bytes) {
    return json::decode<std::vector<ZoomCue>>(bytes, json::Coding::Session);
}

}  // namespace studio::zoom
