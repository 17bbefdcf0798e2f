#pragma once

#include <cstdint>
#include <optional>

#include "foundation/JsonCoding.h"

namespace recorder {

// The manifest of a recording, "capture.json": the facts of the capture that every reader
// needs without opening the movies. Written with the session coding; every field of it that
// is optional is left out when absent, never written as null.
struct CaptureManifest {
    std::int64_t version = 1;
    foundation::Date createdAt = foundation::Date::now();
    double duration = 0;  // seconds of screen movie, as the writer reported at stop
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double pixelScale = 1;  // pixels per point of the captured content
    std::optional<std::uint32_t> sourceDisplayID;
    bool includesSystemAudio = false;
    bool includesMicrophone = false;
    // Camera movie's first frame minus the screen movie's session start, both on the uptime clock.
    std::optional<double> cameraLeadIn;
    std::optional<std::int64_t> cameraWidth;
    std::optional<std::int64_t> cameraHeight;
    // The screen movie holds no system pointer; it is drawn later from "input.json".
    std::optional<bool> pointerSynthesized;
    // Press effects are part of the screen movie's pixels.
    std::optional<bool> pressEffectsBaked;
    std::optional<bool> pressEffectsEnabled;

    // Doubles compare as floating point, so a manifest holding NaN never equals another.
    bool operator==(const CaptureManifest&) const = default;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<CaptureManifest, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace recorder
