#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <utility>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/ArrowBinding.h"

class QPainter;

namespace annotation {

// Marks drawn with the picture (they tilt with the card) and marks drawn flat on the canvas,
// with the bindings of their arrows.
struct SceneShapes {
    std::vector<AnnoShape> picture;
    std::vector<AnnoShape> canvas;
    std::vector<ArrowBinding> bindings;
};

// Under a flat camera every mark goes with the picture. Under a tilt, covers, spotlights and
// lenses always do (they work on the picture's pixels); other marks follow their layer, an
// absent layer meaning the picture. An arrow binds only within its layer, so each part keeps
// the bindings whole.
SceneShapes splitSceneShapes(const std::vector<AnnoShape>& shapes,
                             const std::vector<ArrowBinding>& bindings,
                             const AnnotationBackgroundSettings& settings);

// Draws marks measured in a picture of `pictureSize` pixels onto `rect` of the painter (y down),
// with the painter's own pixels as the sample for covers and lenses. Each call builds its own
// document, so concurrent renders share nothing. Bound arrows are laid out to their shapes as
// the editor shows them, so a saved picture ends an arrow where the edited one does.
void drawPictureAnnotations(const std::vector<AnnoShape>& shapes,
                            const std::vector<ArrowBinding>& bindings, QPainter& painter,
                            QSizeF pictureSize, const QRectF& rect,
                            const std::optional<QPainterPath>& clip, double redactionScale);
void drawCanvasAnnotations(const std::vector<AnnoShape>& shapes,
                           const std::vector<ArrowBinding>& bindings, QPainter& painter,
                           const QRectF& rect, QSizeF referenceSize, double redactionScale);

// How far the marks reach, grown by max(8, 2 × stroke) per mark and 2 % of the picture's longer
// side, mapped onto `rect`; none without marks.
std::optional<QRectF> pictureAnnotationBounds(const std::vector<AnnoShape>& shapes,
                                              const std::vector<ArrowBinding>& bindings,
                                              const QRectF& rect, QSizeF pictureSize);

// The renderer's three mark hooks over a split: picture marks with the picture (and their
// reach), canvas marks on the canvas, all measured in a picture of `pictureSize` pixels.
AnnotationBackgroundRenderHooks sceneAnnotationHooks(SceneShapes split, QSizeF pictureSize,
                                                     double redactionScale);
// The painter's current pixels under a rectangle of its user space, cropped to its device;
// none when less than a pixel remains. The painter must paint on a QImage.
std::optional<QImage> sampleContext(QPainter& painter, const QRectF& rect);

}  // namespace annotation
