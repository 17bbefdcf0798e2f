#pragma once

#include <optional>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {

// A black drop shadow: moved `offsetY` down, blurred by `radius` (points), at `opacity`.
struct AnnotationShadowParameters {
    double offsetY = 0;
    double radius = 0;
    double opacity = 0;
    bool operator==(const AnnotationShadowParameters&) const = default;
};

// The card's shadow for a style, a strength (0 to 1, more counts as 1) and the card's shorter
// side; none for no strength or no size.
std::optional<AnnotationShadowParameters> shadowParameters(AnnotationShadowStyle style,
                                                           double strength, double size);

// The larger, softer ground shadow under a tilted card; none for a camera at rest (its field
// of view doesn't count).
std::optional<AnnotationShadowParameters> tiltedCardShadowParameters(
    const AnnotationBackgroundSettings& settings, double size);

}  // namespace annotation
