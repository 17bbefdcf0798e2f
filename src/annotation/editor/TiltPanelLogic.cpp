#include "annotation/editor/TiltPanelLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace annotation {

namespace {

std::int64_t wholeDegrees(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::round(std::clamp(value, -1e9, 1e9)));
}

std::string sidedText(double value, const char* below, const char* above) {
    const std::int64_t n = wholeDegrees(value);
    if (n == 0) return "0°";
    return std::string(n < 0 ? below : above) + " " + std::to_string(n < 0 ? -n : n) + "°";
}

double movePadAxis(double location, double length) {
    const double unit = location / std::max(length, 1.0);
    const double shift =
        unit <= 0 ? -kMovePadTravel : (std::min(unit, 1.0) - 0.5) * 2 * kMovePadTravel;
    return std::abs(shift) < kMovePadDeadZone ? 0 : shift;
}

}  // namespace

std::string turnText(double sliderValue) { return sidedText(sliderValue, "L", "R"); }
std::string leanText(double sliderValue) { return sidedText(sliderValue, "Fwd", "Back"); }
std::string rollText(double sliderValue) { return std::to_string(wholeDegrees(sliderValue)) + "°"; }

bool isPanCentered(const AnnotationCameraSettings& camera) {
    return std::abs(camera.panX) < 0.0005 && std::abs(camera.panY) < 0.0005;
}

QPointF movePadKnobCenter(QPointF pan, QSizeF size) {
    const auto axis = [](double value) {
        const double held =
            std::isfinite(value) ? std::clamp(value, -kMovePadTravel, kMovePadTravel) : 0;
        return held / (2 * kMovePadTravel) + 0.5;
    };
    return {size.width() * axis(pan.x()), size.height() * axis(pan.y())};
}

QPointF movePadShift(QPointF location, QSizeF size) {
    return {movePadAxis(location.x(), size.width()), movePadAxis(location.y(), size.height())};
}

}  // namespace annotation
