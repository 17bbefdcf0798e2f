#pragma once

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {

// How the canvas shows a new look: moving to it along a spring of this response (seconds) and
// damping fraction. The panels ask for one only where the look's change is meant to be seen
// happening, and never under reduce motion.
struct LookTransition {
    double response = 0;
    double dampingFraction = 0;
    bool operator==(const LookTransition&) const = default;
};

// The look drawn on the way from `from` to `to` while a change of look moves on screen:
// `progress` 0 shows `from`, 1 and beyond `to` exactly, and a spring's overshoot a little past
// it. The amounts move (padding, corners, shadow, outline, the camera, the blurs and grain);
// what has no amount between two values (a backdrop, a frame, a position) takes its new value
// at once, except that a backdrop, an outline or a focus blur that goes away stays until the
// end while its amount falls to nothing, and one that comes grows from nothing.
AnnotationBackgroundSettings lookBetween(const AnnotationBackgroundSettings& from,
                                         const AnnotationBackgroundSettings& to, double progress);

}  // namespace annotation
