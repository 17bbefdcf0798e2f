#pragma once

#include <array>
#include <optional>
#include <utility>

#include "foundation/JsonCoding.h"
#include "studio/document/AnnotationBackgroundStyle.h"
#include "studio/document/CursorStyle.h"
#include "studio/document/StudioColorGrade.h"

namespace studio {

// How camera and screen are arranged.
enum class RecordingCameraLayout { bubble, portrait, wide, camera, split, beside, cutout };
enum class RecordingCameraBackgroundBlur { off, light, strong };
enum class RecordingPopOutBackdrop { sunset, ocean, violet, mint, graphite, none };

// Camera and screen share the padded area side by side (split, beside).
bool placesCameraBesideScreen(RecordingCameraLayout layout);
// A bubble floating over the screen (bubble, portrait, wide, cutout).
bool floatsOverScreen(RecordingCameraLayout layout);

struct SrgbColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const SrgbColor&) const = default;
};
// The two colours drawn behind a popped-out camera; none for `none`.
std::optional<std::pair<SrgbColor, SrgbColor>> gradientColors(RecordingPopOutBackdrop backdrop);

// The camera of a Studio look. The defaults are those of a camera nothing is remembered for.
struct RecordingCameraBubbleSettings {
    bool isVisible = true;
    UnitPoint center{0.86, 0.82};  // unit canvas coordinates, y from the top
    double size = 0.34;            // fraction of the canvas's shorter side
    double roundness = 0.12;       // corner radius as a fraction of the bubble's width
    bool mirrored = false;
    RecordingCameraLayout layout = RecordingCameraLayout::wide;
    std::optional<double> splitShare;
    std::optional<double> splitSpacing;
    bool splitFitsScreen = false;
    bool shrinksDuringZoom = true;
    RecordingCameraBackgroundBlur backgroundBlur = RecordingCameraBackgroundBlur::off;
    StudioColorGrade grade;
    RecordingPopOutBackdrop popOutBackdrop = RecordingPopOutBackdrop::none;
    bool besideTilt = false;

    // Exact: a NaN equals nothing.
    bool operator==(const RecordingCameraBubbleSettings&) const = default;
};

// The card shadow a look asks for, in the renderer's drawing space.
struct CardShadow {
    double radius = 0;
    double offsetX = 0;
    double offsetY = 0;
    double opacity = 0;
};

// The look of one recording in the Studio. A plain value; the model replaces it whole.
// Fractions are of the canvas's shorter side.
struct RecordingStudioStyle {
    AnnotationBackgroundStyle background;
    double padding = 0.06;
    double cornerRadius = 0.02;
    double shadow = 0.45;
    double cursorScale = 1.7;
    bool hidesCursor = false;
    RecordingCameraBubbleSettings camera;
    double backgroundBlur = 0;
    bool hidesIdleCursor = false;
    CursorSmoothing cursorSmoothing = CursorSmoothing::smooth;
    bool shadowDirectional = false;
    double shadowDistance = 0.35;
    double shadowAngle = 30;  // degrees
    double shadowBlur = 0.5;
    std::optional<StudioMotionBackground> motionBackground;
    CursorStyle cursorStyle = CursorStyle::mac;
    bool cursorTilts = true;
    bool cursorSquishes = true;
    double clickRippleSize = 1;
    StudioColorGrade screenGrade;
    bool zoomFillsFrame = true;

    // A new look: every field but these two at its default.
    static RecordingStudioStyle make(AnnotationBackgroundStyle background, RecordingCameraBubbleSettings camera);
    // The look of a movie shown as it was recorded: no backdrop, padding, corners, shadow or
    // camera.
    static RecordingStudioStyle plain();

    bool operator==(const RecordingStudioStyle&) const = default;

    CardShadow cardShadow(double referenceLength) const;
    // A camera-only look turned into the default wide bubble; any other look unchanged.
    RecordingStudioStyle replacingCameraOnlyLayout() const;
};

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::RecordingCameraLayout> {
    using L = studio::RecordingCameraLayout;
    static constexpr std::array cases{std::pair{L::bubble, "bubble"}, std::pair{L::portrait, "portrait"},
                                      std::pair{L::wide, "wide"},     std::pair{L::camera, "camera"},
                                      std::pair{L::split, "split"},   std::pair{L::beside, "beside"},
                                      std::pair{L::cutout, "cutout"}};
};

template <>
struct foundation::json::EnumNames<studio::RecordingCameraBackgroundBlur> {
    using B = studio::RecordingCameraBackgroundBlur;
    static constexpr std::array cases{std::pair{B::off, "off"}, std::pair{B::light, "light"},
                                      std::pair{B::strong, "strong"}};
};

template <>
struct foundation::json::EnumNames<studio::RecordingPopOutBackdrop> {
    using B = studio::RecordingPopOutBackdrop;
    static constexpr std::array cases{std::pair{B::sunset, "sunset"}, std::pair{B::ocean, "ocean"},
                                      std::pair{B::violet, "violet"}, std::pair{B::mint, "mint"},
                                      std::pair{B::graphite, "graphite"}, std::pair{B::none, "none"}};
};
