#include "annotation/editor/look/CardDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "annotation/editor/look/ScreenshotFrameGeometry.h"
#include "annotation/editor/look/WindowFrames.h"
#include "annotation/engine/GaussianBlur.h"

namespace annotation {

namespace {

QPainterPath grownRoundedRect(const QRectF& rect, const ui::PerCornerRadii& radii) {
    const auto grow = [](double radius) { return radius > 0 ? radius + 1 : 0.0; };
    return visualRoundedRect(rect.adjusted(-1, -1, 1, 1), grow(radii.topLeft), grow(radii.topRight),
                             grow(radii.bottomLeft), grow(radii.bottomRight));
}

void drawCardShadow(QPainter& painter, const AnnotationBackgroundSettings& settings,
                    const QPainterPath& shape, const QPainterPath& hole) {
    const QRectF box = shape.boundingRect();
    const auto parameters = shadowParameters(settings.shadowStyle, settings.shadow,
                                             std::min(box.width(), box.height()));
    if (parameters) drawShapeShadow(painter, shape, *parameters, &hole);
}

}  // namespace

double shadowReduction(double radius) {
    const double n = 2 * radius / 10;
    if (!(n >= 1.5)) return 1;
    return std::min(n, 8.0);
}

std::optional<ShapeShadowImage> shapeShadowImage(const QPainterPath& shape,
                                                 const AnnotationShadowParameters& parameters) {
    const QRectF box = shape.boundingRect();
    if (!(box.width() > 0 && box.height() > 0) || !(parameters.opacity > 0)) return std::nullopt;
    const double blur = 2 * parameters.radius;
    const double f = shadowReduction(parameters.radius);
    const double grow = 1.5 * blur + 2;
    const QRectF area = box.united(box.translated(0, parameters.offsetY))
                            .adjusted(-grow, -grow, grow, grow)
                            .toAlignedRect();
    const int w = int(std::ceil(area.width() / f));
    const int h = int(std::ceil(area.height() / f));
    if (w <= 0 || h <= 0) return std::nullopt;
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull()) return std::nullopt;
    mask.fill(Qt::transparent);
    {
        QPainter shapePainter(&mask);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.scale(1 / f, 1 / f);
        shapePainter.translate(-area.left(), -area.top() + parameters.offsetY);
        shapePainter.fillPath(shape, Qt::black);
    }
    return ShapeShadowImage{gaussianBlur(mask, parameters.radius / f),
                            QRectF(area.left(), area.top(), w * f, h * f),
                            std::min(parameters.opacity, 1.0)};
}

void drawShapeShadowImage(QPainter& painter, const ShapeShadowImage& shadow, const QPainterPath* hole) {
    painter.save();
    if (hole) {
        QPainterPath outside;
        outside.addRect(shadow.area.united(hole->boundingRect()).adjusted(-1, -1, 1, 1));
        outside.addPath(*hole);
        outside.setFillRule(Qt::OddEvenFill);
        painter.setClipPath(outside, Qt::IntersectClip);
    }
    painter.setOpacity(painter.opacity() * shadow.opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shadow.area, shadow.mask);
    painter.restore();
}

void drawShapeShadow(QPainter& painter, const QPainterPath& shape,
                     const AnnotationShadowParameters& parameters, const QPainterPath* hole) {
    if (const auto shadow = shapeShadowImage(shape, parameters)) drawShapeShadowImage(painter, *shadow, hole);
}

void drawCard(QPainter& painter, const AnnotationBackgroundSettings& settings,
              const AnnotationScreenshotFrameGeometry& geometry, bool isDark, bool castsShadow) {
    if (!geometry.hasChrome()) {
        if (!castsShadow) return;
        drawCardShadow(painter, settings, geometry.imagePath(),
                       grownRoundedRect(geometry.imageRect, geometry.imageCornerRadii));
        return;
    }
    const QPainterPath card = geometry.cardPath();
    if (castsShadow) drawCardShadow(painter, settings, card, geometry.outsetCardPath());
    if (geometry.borderWidth > 0) {
        const auto& color = settings.border.color;
        const double alpha =
            std::clamp(color.alpha, 0.0, 1.0) * std::clamp(settings.border.opacity, 0.0, 1.0);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(card, QColor::fromRgbF(color.red, color.green, color.blue, alpha));
        painter.restore();
    }
    drawWindowFrameChrome(painter, settings, isDark, geometry);
}

void drawProjectedShadow(QPainter& painter, const std::vector<QPointF>& points,
                         const AnnotationShadowParameters& parameters) {
    if (points.size() < 3) return;
    QPainterPath polygon;
    polygon.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) polygon.lineTo(points[i]);
    polygon.closeSubpath();
    drawShapeShadow(painter, polygon, parameters, nullptr);
}

}  // namespace annotation
