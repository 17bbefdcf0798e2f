#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <optional>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/AnnotationShadowStyle.h"

class QPainter;

namespace annotation {

struct AnnotationScreenshotFrameGeometry;

namespace AnnotationBackgroundRenderer {

// The card behind the picture: its shadow (when `castsShadow`), the border fill and the frame
// chrome. Pure drawing into the painter's y-down space.
void drawCard(QPainter& painter, const AnnotationBackgroundSettings& settings,
              const AnnotationScreenshotFrameGeometry& geometry, bool isDark, bool castsShadow);

// The ground shadow of the closed polygon through `points` (fewer than three draw nothing).
void drawProjectedShadow(QPainter& painter, const std::vector<QPointF>& points,
                         const AnnotationShadowParameters& parameters);

}  // namespace AnnotationBackgroundRenderer

// The black shadow of `shape` moved down and blurred, never drawn inside `hole` when given.
// The blur is a Gaussian of deviation `radius`; large ones are made at a reduced resolution
// (factor `shadowReduction`) and scaled up.
void drawShapeShadow(QPainter& painter, const QPainterPath& shape,
                     const AnnotationShadowParameters& parameters, const QPainterPath* hole);

// A shadow made once and drawn again: the blurred mask at its reduced resolution, the area it
// covers in the painter's space and its opacity.
struct ShapeShadowImage {
    QImage mask;
    QRectF area;
    double opacity = 0;
};
// The shadow `drawShapeShadow` draws, without drawing it; none for an empty shape.
std::optional<ShapeShadowImage> shapeShadowImage(const QPainterPath& shape,
                                                 const AnnotationShadowParameters& parameters);
void drawShapeShadowImage(QPainter& painter, const ShapeShadowImage& shadow, const QPainterPath* hole);
// The same shadow written straight into `target` (premultiplied ARGB) within `clip`, its area
// landing on `place` (target pixels), bilinearly as the painter scales it. The pixels there are
// replaced: over a transparent target, what drawing it would give.
void writeShapeShadowImage(QImage& target, const ShapeShadowImage& shadow, const QRectF& place,
                           QRect clip);
// The reduction factor for a shadow of `radius`: 1 (drawn at full size) below 7.5, then
// radius / 5 up to 8.
double shadowReduction(double radius);

}  // namespace annotation
