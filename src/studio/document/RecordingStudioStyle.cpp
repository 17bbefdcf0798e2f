#include "studio/document/RecordingStudioStyle.h"

#include <cmath>
#include <numbers>

namespace studio {

bool placesCameraBesideScreen(RecordingCameraLayout layout) {
    return layout == RecordingCameraLayout::split || layout == RecordingCameraLayout::beside;
}

bool floatsOverScreen(RecordingCameraLayout layout) {
    switch (layout) {
    case RecordingCameraLayout::bubble:
    case RecordingCameraLayout::portrait:
    case RecordingCameraLayout::wide:
    case RecordingCameraLayout::cutout:
        return true;
    default:
        return false;
    }
}

std::optional<std::pair<SrgbColor, SrgbColor>> gradientColors(RecordingPopOutBackdrop backdrop) {
    using B = RecordingPopOutBackdrop;
    switch (backdrop) {
    case B::sunset:
        return std::pair{SrgbColor{1.0, 0.56, 0.24}, SrgbColor{0.42, 0.16, 0.62}};
    case B::ocean:
        return std::pair{SrgbColor{0.32, 0.78, 1.0}, SrgbColor{0.12, 0.24, 0.78}};
    case B::violet:
        return std::pair{SrgbColor{0.86, 0.48, 1.0}, SrgbColor{0.32, 0.18, 0.82}};
    case B::mint:
        return std::pair{SrgbColor{0.52, 0.94, 0.74}, SrgbColor{0.08, 0.52, 0.56}};
    case B::graphite:
        return std::pair{SrgbColor{0.36, 0.37, 0.40}, SrgbColor{0.10, 0.10, 0.12}};
    case B::none:
        return std::nullopt;
    }
    return std::nullopt;
}

RecordingStudioStyle RecordingStudioStyle::plain() {
    RecordingCameraBubbleSettings camera;
    camera.isVisible = false;
    RecordingStudioStyle style = make(AnnotationBackgroundStyle(), camera);
    style.padding = 0;
    style.cornerRadius = 0;
    style.shadow = 0;
    return style;
}

RecordingStudioStyle RecordingStudioStyle::make(AnnotationBackgroundStyle background,
                                                RecordingCameraBubbleSettings camera) {
    RecordingStudioStyle style;
    style.background = std::move(background);
    style.camera = std::move(camera);
    return style;
}

CardShadow RecordingStudioStyle::cardShadow(double length) const {
    CardShadow result;
    result.opacity = shadow * 0.55;
    if (!shadowDirectional) {
        result.radius = length * 0.045 * shadow;
        result.offsetY = 0.35 * result.radius;
        return result;
    }
    result.radius = (shadowBlur * 0.09 + 0.005) * length;
    const double distance = length * 0.08 * shadowDistance;
    const double angle = shadowAngle * std::numbers::pi / 180.0;
    result.offsetX = std::sin(angle) * distance;
    result.offsetY = std::cos(angle) * distance;
    return result;
}

RecordingStudioStyle RecordingStudioStyle::replacingCameraOnlyLayout() const {
    RecordingStudioStyle style = *this;
    if (style.camera.layout != RecordingCameraLayout::camera) return style;
    style.camera.layout = RecordingCameraLayout::wide;
    style.camera.center = {0.86, 0.82};
    style.camera.size = 0.34;
    style.camera.roundness = 0.12;
    return style;
}

}  // namespace studio
