#pragma once

#include <QImage>
#include <QSize>
#include <expected>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "motion/MotionCameraPath.h"
#include "motion/MotionOverlayFrame.h"
#include "motion/MotionPlan.h"

namespace annotation::AnnotationBackgroundRenderer {
class LayerCache;
}

namespace motion {

// A copy of the screenshot made for a range of camera zooms: the renderer gets only as many
// pixels as the zoom needs.
struct MotionImageLevel {
    double factor = 1;  // 1.0, 1.5 or 2.0
    QImage image;
};

// The three levels of one export, in the order 1.0, 1.5, 2.0, for an output that shows the
// picture at `outputScale` of its size: each scaled to min(1, factor × outputScale), the
// picture itself where that is 0.98 or more (or scaling fails).
std::vector<MotionImageLevel> makeMotionImageLevels(const QImage& image, double outputScale);

// The picture scaled by `scale` (each side at least one pixel, rounded half away from zero),
// in its own colour space; none when it can't be made.
std::optional<QImage> downscaledImage(const QImage& image, double scale);

// What one frame of a film is made from.
struct MotionFrameJob {
    int frameIndex = 0;
    // One look per motion-blur sample (1, or 4 while the camera moves), each with its camera.
    std::vector<annotation::AnnotationBackgroundSettings> samples;
    MotionOverlayFrame overlay;
    QImage image;  // the chosen level's picture
};

// The job of frame `frameIndex` (at frameIndex / 60 s): blur samples at ∓1/240 and ∓1/720 s
// when `motionBlur` is on and the camera moves, the level whose factor covers 1.2 × the
// largest zoom, the look adapted to the film with the smoothed camera of each sample, and the
// overlay. `baseLayout` is the layout of the 1.0 level. Pure, any thread.
MotionFrameJob makeMotionFrameJob(const MotionPlan& plan,
                                  const annotation::AnnotationBackgroundSettings& look,
                                  const std::vector<MotionImageLevel>& levels,
                                  const MotionLayout& baseLayout, bool motionBlur, int frameIndex);

// Renders a job into a new opaque frame of `outputSize` (premultiplied ARGB, which is BGRA in
// memory): each sample through the look renderer with the overlay drawn last over the whole
// canvas, the samples averaged. Shares `layerCache` with the other frames of one export; safe
// on several threads at once.
std::expected<QImage, annotation::AnnotationRenderError> renderMotionFrame(
    const MotionFrameJob& job, QSize outputSize, annotation::AnnotationBackgroundRenderer::LayerCache* layerCache);

// The overlay drawn over a finished canvas of `canvasSize`; it does not move with the camera.
void drawMotionOverlay(QPainter& painter, QSizeF canvasSize, const MotionOverlayFrame& overlay);

}  // namespace motion
