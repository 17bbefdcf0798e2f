#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "foundation/JsonCoding.h"

namespace annotation {

// The named 3D tilts of the screenshot card, in the order every list shows them. Stored by
// case name ("float" for `float_`); the Studio's zooms and the Motion shots store them too.
enum class TiltPreset { flat, left, right, back, forward, float_, isoLeft, isoRight, hero };

std::span<const TiltPreset> allTiltPresets();
// "Flat", "Left", …, "Iso left", "Iso right", "Hero".
std::string_view title(TiltPreset preset);
// The complete camera the preset stands for (pan x and the tilts 0, projection version 2).
AnnotationCameraSettings camera(TiltPreset preset);
// The camera shows the preset: rotations, roll, tilts, field of view, zoom and pan each
// strictly within 0.05 of the preset's (the projection version is not compared; NaN never
// matches). At most one preset matches a camera.
bool matches(TiltPreset preset, const AnnotationCameraSettings& camera);
// The camera put back flat and centred, as the tilt panel's Reset leaves it.
AnnotationCameraSettings flatCamera();

}  // namespace annotation

template <>
struct foundation::json::EnumNames<annotation::TiltPreset> {
    using T = annotation::TiltPreset;
    static constexpr std::array cases{
        std::pair{T::flat, "flat"},       std::pair{T::left, "left"},
        std::pair{T::right, "right"},     std::pair{T::back, "back"},
        std::pair{T::forward, "forward"}, std::pair{T::float_, "float"},
        std::pair{T::isoLeft, "isoLeft"}, std::pair{T::isoRight, "isoRight"},
        std::pair{T::hero, "hero"}};
};
