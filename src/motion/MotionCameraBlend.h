#pragma once

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "motion/MotionPlan.h"

namespace motion {

// The camera the film starts from, given the first shot's camera: raised and tipped back for
// `rise`, turned and pulled back for `zoom`, swung in from the side for `flip`. Zooms never
// go below 0.4.
annotation::AnnotationCameraSettings startCamera(MotionOpening opening,
                                                 const annotation::AnnotationCameraSettings& first);

// The camera the film ends on, given the last shot's camera: dropped and tipped forward for
// `fall`, turned and pulled back for `zoomOut`; `fade` only darkens and keeps the camera.
annotation::AnnotationCameraSettings endCamera(MotionEnding ending,
                                               const annotation::AnnotationCameraSettings& last);

// The camera at `progress` (normally 0…1) from `a` to `b`: pans, tilts, rotations, roll and
// field of view straight, zoom along a log scale (zooms below 0.01 count as 0.01), the
// projection version of `a`.
annotation::AnnotationCameraSettings blendedCamera(const annotation::AnnotationCameraSettings& a,
                                                   const annotation::AnnotationCameraSettings& b,
                                                   double progress);

}  // namespace motion
