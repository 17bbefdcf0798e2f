#pragma once

#include <QRectF>
#include <optional>

#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/zoom/ZoomCue.h"

namespace studio::zoom {

// How the screen card is tilted in 3D for one frame (degrees). The flat angle is (0, 0, 0, 24)
// filling the canvas.
struct CardAngle {
    double rotationX = 0;
    double rotationY = 0;
    double roll = 0;
    double fieldOfView = 24;
    // The tilted card is scaled up to cover the canvas.
    bool fillsCanvas = true;

    bool operator==(const CardAngle&) const = default;

    static CardAngle flat() { return CardAngle{}; }
    // The angle a zoom with this tilt aims for.
    static CardAngle zoomAngle(TiltPreset preset);
    // The fixed tilt of a camera placed beside the screen; none for other cameras.
    static std::optional<CardAngle> besideTilt(const studio::RecordingCameraBubbleSettings& camera);

    // The perspective with which the card `card` is drawn on `canvas` (same coordinates, y down).
    // Below 0.02° on every axis the card is flat; with fillsCanvas the tilted card blends,
    // toward 12°, into one whose largest inner box covers the canvas. Pure, any thread.
    annotation::AnnotationCameraProjection projection(const QRectF& card, const QRectF& canvas) const;
};

}  // namespace studio::zoom
