#include "annotation/editor/look/AnnotationShadowStyle.h"

#include <algorithm>
#include <cmath>

namespace annotation {

namespace {

struct Factors {
    double offset;
    double radius;
    double opacity;
};

Factors factors(AnnotationShadowStyle style) {
    switch (style) {
        case AnnotationShadowStyle::soft:
            return {0.3, 1, 1};
        case AnnotationShadowStyle::long_:
            return {0.9, 1.2, 0.85};
        case AnnotationShadowStyle::glow:
            return {0, 1.6, 0.7};
        case AnnotationShadowStyle::crisp:
            return {0.2, 0.8, 1.1};
    }
    return {0.3, 1, 1};
}

}  // namespace

std::optional<AnnotationShadowParameters> shadowParameters(AnnotationShadowStyle style,
                                                           double strength, double size) {
    if (!(strength > 0) || !(size > 0)) return std::nullopt;
    const double s = std::min(strength, 1.0);
    const Factors f = factors(style);
    const double r = 0.17 * size * s * f.radius;
    const double o = std::min(1.35 * s + 0.08, 0.35) * f.opacity;
    return AnnotationShadowParameters{f.offset * r, r, std::min(o, 0.5)};
}

std::optional<AnnotationShadowParameters> tiltedCardShadowParameters(
    const AnnotationBackgroundSettings& settings, double size) {
    if (!settings.camera.isActive()) return std::nullopt;
    const auto p = shadowParameters(settings.shadowStyle, settings.shadow, size);
    if (!p) return std::nullopt;
    return AnnotationShadowParameters{0.45 * p->radius + 0.025 * size,
                                      1.5 * p->radius + 0.02 * size,
                                      std::min(0.9 * p->opacity, 0.45)};
}

}  // namespace annotation
