#include "annotation/editor/look/AnnotationSceneLayers.h"

#include <memory>

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/AnnoShapeDrawing.h"
#include "annotation/engine/Mat.h"

namespace annotation {

namespace {

bool staysWithPicture(const AnnoShape& shape) {
    return shape.as<RedactionProps>() || shape.as<HighlightProps>() || shape.as<MagnifierProps>();
}

// The line width of geo, draw and arrow marks; none for the other kinds.
std::optional<double> strokeWidthOf(const AnnoShape& shape) {
    if (const auto* geo = shape.as<GeoProps>()) return geo->strokeWidth;
    if (const auto* draw = shape.as<DrawProps>()) return draw->strokeWidth;
    if (const auto* arrow = shape.as<ArrowProps>()) return arrow->strokeWidth;
    return std::nullopt;
}

void drawMarks(const std::vector<AnnoShape>& shapes, const std::vector<ArrowBinding>& bindings,
               QPainter& painter, QSizeF page, const QRectF& rect,
               const std::optional<QPainterPath>& clip, double scale) {
    if (shapes.empty() || !(page.width() > 0) || !(page.height() > 0)) return;
    AnnoDocument document;
    // The bindings come along: a bound arrow's stored ends go stale once its shape moves, so the
    // flattened picture would otherwise draw it somewhere the editor never showed it.
    document.replaceContents(shapes, bindings);
    document.rebuildIndex();
    document.clearCaches();
    const double s = rect.width() / page.width();
    AnnoShapeDrawing::Target target;
    target.transform = QTransform(s, 0, 0, s, rect.left(), rect.top());
    target.pageSize = page;
    target.sample = [&painter](const QRectF& area) { return sampleContext(painter, area); };
    target.spotlightClip = clip;
    target.redactionScale = scale;
    AnnoShapeDrawing::draw(document, painter, target);
}

}  // namespace

SceneShapes splitSceneShapes(const std::vector<AnnoShape>& shapes,
                             const std::vector<ArrowBinding>& bindings,
                             const AnnotationBackgroundSettings& settings) {
    if (!settings.camera.isActive()) return {shapes, {}, bindings};
    SceneShapes split;
    split.bindings = bindings;
    for (const AnnoShape& shape : shapes) {
        const bool onCanvas = shape.layer == AnnoShapeLayer::canvas && !staysWithPicture(shape);
        (onCanvas ? split.canvas : split.picture).push_back(shape);
    }
    return split;
}

void drawPictureAnnotations(const std::vector<AnnoShape>& shapes,
                            const std::vector<ArrowBinding>& bindings, QPainter& painter,
                            QSizeF pictureSize, const QRectF& rect,
                            const std::optional<QPainterPath>& clip, double redactionScale) {
    drawMarks(shapes, bindings, painter, pictureSize, rect, clip, redactionScale);
}

void drawCanvasAnnotations(const std::vector<AnnoShape>& shapes,
                           const std::vector<ArrowBinding>& bindings, QPainter& painter,
                           const QRectF& rect, QSizeF referenceSize, double redactionScale) {
    drawMarks(shapes, bindings, painter, referenceSize, rect, std::nullopt, redactionScale);
}

std::optional<QRectF> pictureAnnotationBounds(const std::vector<AnnoShape>& shapes,
                                              const std::vector<ArrowBinding>& bindings,
                                              const QRectF& rect, QSizeF picture) {
    if (shapes.empty() || !(picture.width() > 0) || !(picture.height() > 0)) return std::nullopt;
    AnnoDocument document;
    document.replaceContents(shapes, bindings);
    document.rebuildIndex();
    document.clearCaches();
    QRectF all;
    for (const AnnoShape& shape : document.shapes()) {
        const auto geometry = document.geometry(shape.id);
        QRectF box(0, 0, 0, 0);
        if (geometry && !geometry->vertices().empty()) {
            const Mat mat = Mat::shapeMatrix(shape.x, shape.y, shape.rotation);
            double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
            for (const Vec& v : mat.apply(geometry->vertices())) {
                minX = std::min(minX, v.x);
                minY = std::min(minY, v.y);
                maxX = std::max(maxX, v.x);
                maxY = std::max(maxY, v.y);
            }
            box = QRectF(minX, minY, maxX - minX, maxY - minY);
        }
        const auto stroke = strokeWidthOf(shape);
        const double grow = stroke ? std::max(8.0, 2 * *stroke) : 8.0;
        box.adjust(-grow, -grow, grow, grow);
        all = all.isNull() ? box : all.united(box);
    }
    if (all.isNull()) return std::nullopt;
    const double margin = 0.02 * std::max(picture.width(), picture.height());
    all.adjust(-margin, -margin, margin, margin);
    const double s = rect.width() / picture.width();
    return QRectF(rect.left() + all.left() * s, rect.top() + all.top() * s, all.width() * s,
                  all.height() * s);
}

std::optional<QImage> sampleContext(QPainter& painter, const QRectF& rect) {
    auto* image = dynamic_cast<QImage*>(painter.device());
    if (!image || image->isNull()) return std::nullopt;
    const QRect device = painter.deviceTransform().mapRect(rect).toAlignedRect().intersected(
        QRect(0, 0, image->width(), image->height()));
    if (device.width() < 1 || device.height() < 1) return std::nullopt;
    return image->copy(device);
}

AnnotationBackgroundRenderHooks sceneAnnotationHooks(SceneShapes split, QSizeF size,
                                                     double scale) {
    auto shared = std::make_shared<const SceneShapes>(std::move(split));
    AnnotationBackgroundRenderHooks hooks;
    hooks.drawPictureContent = [shared, size, scale](QPainter& painter,
                                                     const AnnotationBackgroundMetrics&,
                                                     const QRectF& rect, const QPainterPath& clip) {
        drawPictureAnnotations(shared->picture, shared->bindings, painter, size, rect, clip, scale);
    };
    hooks.pictureContentBounds = [shared, size](const QRectF& rect) {
        return pictureAnnotationBounds(shared->picture, shared->bindings, rect, size);
    };
    hooks.drawCanvasContent = [shared, size, scale](QPainter& painter,
                                                    const AnnotationBackgroundMetrics&,
                                                    const QRectF& rect) {
        drawCanvasAnnotations(shared->canvas, shared->bindings, painter, rect, size, scale);
    };
    return hooks;
}

}  // namespace annotation
