#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"

class QPainter;

namespace annotation {

namespace AnnotationBackgroundRenderer {
class LayerCache;
}

enum class AnnotationRenderError {
    fileWriteUnknown,  // a bitmap or image of the render couldn't be made
    progressiveBlurFailed,
    cameraProjectionFailed,
};
std::string_view describe(AnnotationRenderError error);

// Points at which the caller draws its marks into a render. Every hook works in canvas pixels,
// y down, and runs on the rendering thread in this order.
struct AnnotationBackgroundRenderHooks {
    // Over the picture, inside the card: on a tilted card it tilts with it. Gets the picture's
    // rectangle and its rounded clip.
    std::function<void(QPainter&, const AnnotationBackgroundMetrics&, const QRectF& picture,
                       const QPainterPath& pictureClip)>
        drawPictureContent;
    // How far `drawPictureContent` reaches beyond the picture (read for a tilted card only).
    std::function<std::optional<QRectF>(const QRectF& picture)> pictureContentBounds;
    // On the flat canvas after the card, before a bleeding blur.
    std::function<void(QPainter&, const AnnotationBackgroundMetrics&, const QRectF& picture)>
        drawCanvasContent;
    // Last, over everything.
    std::function<void(QPainter&, const AnnotationBackgroundMetrics&, const QRectF& picture)>
        drawOverlay;
};

// The renderer of a screenshot's look: no instances, one entry point, no state between calls.
namespace AnnotationBackgroundRenderer {

// Composes a picture into its look: backdrop, the card with shadow, border and chrome, the
// picture at its own pixel size on whole pixels, the tilt and the progressive blur. The result
// is premultiplied ARGB in the picture's colour space. Keeps no state; several threads may
// render at once, sharing one `layerCache` for the frames of one job (same picture and look).
std::expected<QImage, AnnotationRenderError> render(const QImage& image,
                                                    const AnnotationBackgroundSettings& settings,
                                                    const AnnotationBackgroundRenderHooks& hooks = {},
                                                    LayerCache* layerCache = nullptr);

}  // namespace AnnotationBackgroundRenderer

// Where the picture lands on a canvas of `canvas` whole pixels: its layout place rounded to
// whole pixels, kept inside the canvas and a border's width (rounded up) from its edges where
// there's room.
QRectF wholePixelPictureRect(QSize canvas, QSize picture, QPointF layoutOrigin, double border);

}  // namespace annotation
