#pragma once

#include <expected>
#include <optional>
#include <string>

#include "foundation/JsonCoding.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/document/StoredBackgroundStyle.h"
#include "studio/document/StudioColorGrade.h"

namespace platform {
class Defaults;
}

namespace studio {

// The stored form of a Studio look: 35 keys, the camera flattened into "camera…" keys. Nine
// are required; the writer leaves out optional values at their defaults, and the reader fills
// the same defaults back in, clamping numbers into their ranges. Enumerations are kept as
// their text, so a name this build does not know survives a read and reads as the default.
struct StoredRecordingStudioStyle {
    StoredBackgroundStyle background;
    double padding = 0;
    double cornerRadius = 0;
    double shadow = 0;
    std::optional<double> cursorScale;
    std::optional<bool> hidesCursor;
    bool cameraIsVisible = false;
    double cameraCenterX = 0;
    double cameraCenterY = 0;
    double cameraSize = 0;
    double cameraRoundness = 0;
    std::optional<bool> cameraMirrored;
    std::optional<std::string> cameraLayout;
    std::optional<double> cameraSplitShare;
    std::optional<double> cameraSplitSpacing;
    std::optional<bool> cameraSplitFits;
    std::optional<bool> cameraShrinksDuringZoom;
    std::optional<std::string> cameraBackgroundBlur;
    std::optional<std::string> cameraPopOutBackdrop;
    std::optional<bool> cameraBesideTilt;
    std::optional<StudioColorGrade> cameraGrade;
    std::optional<StudioColorGrade> screenGrade;
    std::optional<double> backgroundBlur;
    std::optional<bool> hidesIdleCursor;
    std::optional<std::string> cursorSmoothing;
    std::optional<bool> shadowDirectional;
    std::optional<double> shadowDistance;
    std::optional<double> shadowAngle;
    std::optional<double> shadowBlur;
    std::optional<StudioMotionBackground> motionBackground;
    std::optional<std::string> cursorStyle;
    std::optional<bool> cursorTilts;
    std::optional<bool> cursorSquishes;
    std::optional<double> clickRippleSize;
    std::optional<bool> zoomFillsFrame;

    // The stored form of a runtime look; never fails.
    static StoredRecordingStudioStyle fromStyle(const RecordingStudioStyle& style);

    bool operator==(const StoredRecordingStudioStyle&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredRecordingStudioStyle, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// The runtime look of a stored one, with defaults and clamps; never fails.
RecordingStudioStyle styleFromStored(const StoredRecordingStudioStyle& stored, const BundledWallpapers& bundled);

// The backdrop and camera a user chose last, which new recordings start from. Kept in the
// user's settings as JSON bytes; unreadable data reads like none, and a failed write is silent.
class RememberedStudioLooks {
public:
    static constexpr std::string_view backgroundKey = "recordingStudio.lastUsedBackground.v1";
    static constexpr std::string_view cameraKey = "recordingStudio.lastUsedCamera.v2";

    RememberedStudioLooks(platform::Defaults& defaults, BundledWallpapers bundled);

    AnnotationBackgroundStyle lastUsedBackground() const;
    // "tide" when its image ships, else the last built-in gradient, else none.
    AnnotationBackgroundStyle defaultBackground() const;
    void rememberBackground(const AnnotationBackgroundStyle& background);

    RecordingCameraBubbleSettings lastUsedCamera() const;
    void rememberCamera(const RecordingCameraBubbleSettings& camera);

    // A new recording's look.
    RecordingStudioStyle newStyle() const;

private:
    platform::Defaults& m_defaults;
    BundledWallpapers m_bundled;
};

}  // namespace studio
