#pragma once

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"
#include "studio/document/RecordingStudioLayout.h"

namespace studio {

enum class RecordingCameraSceneLook { full, side, small };

// A camera moment: source seconds start ... end during which the camera takes another
// arrangement. Timed in source time so it stays with the footage through cuts and speeds.
struct RecordingCameraScene {
    // The cut's source span; a scene starting or ending within 0.15 s of it does not ramp there.
    struct Span {
        double timelineStart = 0;
        double timelineEnd = 0;
    };
    struct Strength {
        RecordingCameraSceneLook look = RecordingCameraSceneLook::full;
        double amount = 0;  // 0 ... 1
        bool operator==(const Strength&) const = default;
    };

    foundation::Uuid id = foundation::Uuid::make();
    double start = 0;
    double end = 0;
    RecordingCameraSceneLook look = RecordingCameraSceneLook::full;

    bool operator==(const RecordingCameraScene&) const = default;

    // The strongest scene at source time t, with its eased ramps (earlier scenes win ties).
    // These allocate nothing: they run for every frame.
    static Strength strongestScene(std::span<const RecordingCameraScene> scenes, double t, std::optional<Span> span);
    static double fullCameraAmount(std::span<const RecordingCameraScene> scenes, double t, std::optional<Span> span);
    // Among side and small scenes; (full, 0) when none applies.
    static Strength framedScene(std::span<const RecordingCameraScene> scenes, double t, std::optional<Span> span);

    // "look" absent reads as full; an unknown look fails.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingCameraScene, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// The camera moved toward filling the card (toward card and bubble together when the camera
// stands beside the screen).
RecordingStudioLayout blendedTowardFullCamera(const RecordingStudioLayout& layout, bool spansCardAndBubble,
                                              double amount);
// The camera moved toward a side or small round camera on its nearest side.
RecordingStudioLayout blendedTowardCameraScene(const RecordingStudioLayout& layout, RecordingCameraSceneLook look,
                                               double amount);

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::RecordingCameraSceneLook> {
    using L = studio::RecordingCameraSceneLook;
    static constexpr std::array cases{std::pair{L::full, "full"}, std::pair{L::side, "side"},
                                      std::pair{L::small, "small"}};
};
