#include "annotation/editor/look/AnnotationLookTransition.h"

#include <algorithm>
#include <cmath>

namespace annotation {

namespace {

double mix(double a, double b, double t) { return a + (b - a) * t; }

// A look shown bare (no backdrop, tilt or bleeding blur) has no room, corners or shadow to see.
bool isBare(const AnnotationBackgroundSettings& look) {
    return look.style.isNone() && !look.needsBackdropScene();
}

double seenAmount(const AnnotationBackgroundSettings& look, double amount) {
    return isBare(look) ? 0 : amount;
}

AnnotationCameraSettings cameraBetween(const AnnotationCameraSettings& a,
                                       const AnnotationCameraSettings& b, double t) {
    // The two projection models read the same numbers differently: nothing lies between them.
    if (a.projectionVersion != b.projectionVersion) return b;
    AnnotationCameraSettings c = b;
    c.panX = mix(a.panX, b.panX, t);
    c.panY = mix(a.panY, b.panY, t);
    c.tiltXDegrees = mix(a.tiltXDegrees, b.tiltXDegrees, t);
    c.tiltYDegrees = mix(a.tiltYDegrees, b.tiltYDegrees, t);
    c.rotationXDegrees = mix(a.rotationXDegrees, b.rotationXDegrees, t);
    c.rotationYDegrees = mix(a.rotationYDegrees, b.rotationYDegrees, t);
    c.rollDegrees = mix(a.rollDegrees, b.rollDegrees, t);
    c.fieldOfViewDegrees = mix(a.fieldOfViewDegrees, b.fieldOfViewDegrees, t);
    c.zoom = std::max(0.01, mix(a.zoom, b.zoom, t));
    return c;
}

AnnotationScreenshotBorderSettings borderBetween(const AnnotationScreenshotBorderSettings& a,
                                                 const AnnotationScreenshotBorderSettings& b,
                                                 double t) {
    AnnotationScreenshotBorderSettings c = b.isEnabled ? b : a;
    c.isEnabled = a.isEnabled || b.isEnabled;
    c.thickness = std::max(0.0, mix(a.isEnabled ? a.thickness : 0, b.isEnabled ? b.thickness : 0, t));
    c.opacity = std::clamp(mix(a.isEnabled ? a.opacity : 0, b.isEnabled ? b.opacity : 0, t), 0.0, 1.0);
    return c;
}

AnnotationProgressiveBlurSettings blurBetween(const AnnotationProgressiveBlurSettings& a,
                                              const AnnotationProgressiveBlurSettings& b, double t) {
    AnnotationProgressiveBlurSettings c = b.isEnabled ? b : a;
    c.isEnabled = a.isEnabled || b.isEnabled;
    c.strength = std::max(0.0, mix(a.isEnabled ? a.strength : 0, b.isEnabled ? b.strength : 0, t));
    if (a.isEnabled && b.isEnabled) {
        c.falloff = mix(a.falloff, b.falloff, t);
        c.focusSize = std::max(0.0, mix(a.focusSize, b.focusSize, t));
        c.focusPosition = {mix(a.focusPosition.x, b.focusPosition.x, t),
                           mix(a.focusPosition.y, b.focusPosition.y, t)};
        c.directionDegrees = mix(a.directionDegrees, b.directionDegrees, t);
    }
    return c;
}

}  // namespace

AnnotationBackgroundSettings lookBetween(const AnnotationBackgroundSettings& from,
                                         const AnnotationBackgroundSettings& to, double progress) {
    if (!std::isfinite(progress) || progress >= 1) return to;
    if (progress <= 0) return from;
    const double t = progress;
    AnnotationBackgroundSettings look = to;
    // A backdrop taken away stays while the card's room closes round the picture.
    if (to.style.isNone() && !from.style.isNone()) look.style = from.style;
    look.padding = std::max(0.0, mix(seenAmount(from, from.padding), seenAmount(to, to.padding), t));
    look.cornerRadius =
        std::max(0.0, mix(seenAmount(from, from.cornerRadius), seenAmount(to, to.cornerRadius), t));
    look.shadow = std::clamp(mix(seenAmount(from, from.shadow), seenAmount(to, to.shadow), t), 0.0, 1.0);
    look.border = borderBetween(from.border, to.border, t);
    look.camera = cameraBetween(from.camera, to.camera, t);
    look.progressiveBlur = blurBetween(from.progressiveBlur, to.progressiveBlur, t);
    look.backdropBlur = std::clamp(mix(from.backdropBlur, to.backdropBlur, t), 0.0, 1.0);
    look.backdropGrain = std::clamp(mix(from.backdropGrain, to.backdropGrain, t), 0.0, 1.0);
    return look;
}

}  // namespace annotation
