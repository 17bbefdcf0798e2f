#pragma once

#include <array>
#include <string_view>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {

// The title of a canvas size in a canvas-size menu ("Wide post, video thumbnail  16:9").
std::string_view socialTitle(AnnotationBackgroundAspectRatio aspect);
// The presets of the menu's "Social" section, in order.
inline constexpr std::array kSocialCanvasSizes{
    AnnotationBackgroundAspectRatio::sixteenNine, AnnotationBackgroundAspectRatio::linkPreview,
    AnnotationBackgroundAspectRatio::square,      AnnotationBackgroundAspectRatio::fourFive,
    AnnotationBackgroundAspectRatio::nineSixteen, AnnotationBackgroundAspectRatio::productHunt};

}  // namespace annotation
