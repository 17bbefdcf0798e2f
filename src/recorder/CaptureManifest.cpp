#include "recorder/CaptureManifest.h"

namespace recorder {

namespace json = foundation::json;
using foundation::Date;

void CaptureManifest::encode(json::ObjectWriter& out) const {
    out.set("version", version)
        .set("createdAt", createdAt)
        .set("duration", duration)
        .set("pixelWidth", pixelWidth)
        .set("pixelHeight", pixelHeight)
        .set("pixelScale", pixelScale)
        .setIfPresent("sourceDisplayID", sourceDisplayID)
        .set("includesSystemAudio", includesSystemAudio)
        .set("includesMicrophone", includesMicrophone)
        .setIfPresent("cameraLeadIn", cameraLeadIn)
        .setIfPresent("cameraWidth", cameraWidth)
        .setIfPresent("cameraHeight", cameraHeight)
        .setIfPresent("pointerSynthesized", pointerSynthesized)
        .setIfPresent("pressEffectsBaked", pressEffectsBaked)
        .setIfPresent("pressEffectsEnabled", pressEffectsEnabled);
}

std::expected<CaptureManifest, json::DecodeError> CaptureManifest::decode(const json::ObjectReader& in) {
    CaptureManifest manifest;
    manifest.version = in.required<std::int64_t>("version");
    manifest.createdAt = in.required<Date>("createdAt");
    manifest.duration = in.required<double>("duration");
    manifest.pixelWidth = in.required<std::int64_t>("pixelWidth");
    manifest.pixelHeight = in.required<std::int64_t>("pixelHeight");
    manifest.pixelScale = in.required<double>("pixelScale");
    manifest.sourceDisplayID = in.optional<std::uint32_t>("sourceDisplayID");
    manifest.includesSystemAudio = in.required<bool>("includesSystemAudio");
    manifest.includesMicrophone = in.required<bool>("includesMicrophone");
    manifest.cameraLeadIn = in.optional<double>("cameraLeadIn");
    manifest.cameraWidth = in.optional<std::int64_t>("cameraWidth");
    manifest.cameraHeight = in.optional<std::int64_t>("cameraHeight");
    manifest.pointerSynthesized = in.optional<bool>("pointerSynthesized");
    manifest.pressEffectsBaked = in.optional<bool>("pressEffectsBaked");
    manifest.pressEffectsEnabled = in.optional<bool>("pressEffectsEnabled");
    return in.finish(manifest);
}

}  // namespace recorder
