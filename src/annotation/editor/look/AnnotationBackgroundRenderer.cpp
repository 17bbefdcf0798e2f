#include "annotation/editor/look/AnnotationBackgroundRenderer.h"

#include <QColorSpace>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "annotation/editor/look/AnnotationProgressiveBlurGeometry.h"
#include "annotation/editor/look/AnnotationShadowStyle.h"
#include "annotation/editor/look/BackdropDrawing.h"
#include "annotation/editor/look/CardDrawing.h"
#include "annotation/editor/look/LayerCache.h"
#include "annotation/editor/look/MockupEffects.h"
#include "annotation/editor/look/ScratchImages.h"
#include "annotation/editor/look/ScreenshotFrameGeometry.h"
#include "annotation/editor/look/WindowFrames.h"

namespace annotation {

namespace {

using AnnotationBackgroundRenderer::drawBackdrop;
using AnnotationBackgroundRenderer::drawCard;
using AnnotationBackgroundRenderer::drawProjectedShadow;
using AnnotationBackgroundRenderer::LayerCache;

constexpr auto kFormat = QImage::Format_ARGB32_Premultiplied;

AnnotationRenderError renderError(AnnotationMockupEffectsError error) {
    return error == AnnotationMockupEffectsError::progressiveBlurFailed
               ? AnnotationRenderError::progressiveBlurFailed
               : AnnotationRenderError::cameraProjectionFailed;
}

QImage newLayer(QSize size) { return makeScratchImage(size); }

std::string sizeText(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

std::string rectText(const QRectF& r) {
    return "(" + shortestDecimal(r.x()) + ", " + shortestDecimal(r.y()) + ", " +
           shortestDecimal(r.width()) + ", " + shortestDecimal(r.height()) + ")";
}

// With a cache the backdrop layer is copied over the whole canvas, which therefore needn't be
// cleared first; without one (or without memory for the layer) the canvas is cleared and the
// backdrop drawn on it.
void drawCachedBackdrop(QPainter& painter, const AnnotationBackgroundSettings& settings,
                        QSize canvas, LayerCache* cache) {
    const QRectF whole(QPointF(0, 0), canvas);
    const auto drawDirectly = [&] {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(whole, Qt::transparent);
        painter.restore();
        drawBackdrop(painter, settings, whole);
    };
    if (!cache) {
        drawDirectly();
        return;
    }
    const std::string key = "backdrop " + sizeText(canvas);
    std::optional<QImage> layer = cache->image(key);
    if (!layer) {
        QImage fresh = newLayer(canvas);
        if (fresh.isNull()) {
            drawDirectly();
            return;
        }
        {
            QPainter layerPainter(&fresh);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            layerPainter.setRenderHint(QPainter::SmoothPixmapTransform);
            drawBackdrop(layerPainter, settings, whole);
        }
        cache->store(key, fresh);
        layer = std::move(fresh);
    }
    // The canvas is still empty here: a copy, not a blend.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), *layer);
    painter.restore();
}

void drawPicture(QPainter& painter, const QImage& picture, const QRectF& rect,
                 const QPainterPath& clip) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.drawImage(rect.topLeft(), picture);
    painter.restore();
}

struct Scene {
    const AnnotationBackgroundSettings& settings;
    const AnnotationBackgroundRenderHooks& hooks;
    const AnnotationBackgroundMetrics& metrics;
    const QImage& picture;
    QRectF pictureRect;
    QPainterPath clip;
    const AnnotationScreenshotFrameGeometry& geometry;
    bool isDark;
    QSize canvas;
};

// The card layer: the canvas plus the card's own shadow where it spills beyond it, plus marks
// that reach beyond the card when they stay in view; and the part of it that isn't empty.
struct CardLayer {
    QRectF rect;
    QRectF content;
};

CardLayer cardLayerRect(const Scene& scene, const AnnotationCameraProjection& projection,
                        const QRectF& shadowRect) {
    const QRectF whole(QPointF(0, 0), scene.canvas);
    CardLayer layer{whole, scene.geometry.cardRect};
    const auto& s = scene.settings;
    const double size = std::min(shadowRect.width(), shadowRect.height());
    if (const auto p = shadowParameters(s.shadowStyle, s.shadow, size)) {
        const double e = std::ceil(3 * p->radius) + 2;
        const QRectF shadow = shadowRect.translated(0, p->offsetY).adjusted(-e, -e, e, e);
        layer.rect = whole.united(shadow).toAlignedRect();
        layer.content = layer.content.united(shadow);
    }
    if (!scene.hooks.pictureContentBounds) return layer;
    const auto reach = scene.hooks.pictureContentBounds(scene.pictureRect);
    const auto visible = projection.planeBounds(whole);
    if (!reach || !visible) return layer;
    const double w = scene.canvas.width();
    const double h = scene.canvas.height();
    const QRectF around = whole.adjusted(-w / 2, -h / 2, w / 2, h / 2);
    const QRectF wanted = reach->intersected(*visible).intersected(around);
    if (wanted.isEmpty()) return layer;
    const QRectF grown = layer.rect.united(wanted).toAlignedRect();
    if (projection.isInFront(grown)) {
        layer.rect = grown;
        layer.content = layer.content.united(wanted);
    }
    return layer;
}

std::expected<QImage, AnnotationRenderError> renderCardLayer(const Scene& scene,
                                                             const QRectF& layerRect) {
    QImage layer = newLayer(layerRect.size().toSize());
    if (layer.isNull()) return std::unexpected(AnnotationRenderError::fileWriteUnknown);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-layerRect.left(), -layerRect.top());
    drawCard(painter, scene.settings, scene.geometry, scene.isDark, true);
    drawPicture(painter, scene.picture, scene.pictureRect, scene.clip);
    if (scene.hooks.drawPictureContent) {
        scene.hooks.drawPictureContent(painter, scene.metrics, scene.pictureRect, scene.clip);
    }
    return layer;
}

bool isOpaque(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return true;
    const QImage pixels = picture.convertToFormat(kFormat);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (row[x] < 0xFF000000u) return false;
        }
    }
    return true;
}

// Whether the tilted picture alone fills the whole canvas with opaque pixels, so that nothing
// drawn under it (backdrop, shadow) can show: every canvas corner must look at a point of the
// picture clear of its rounded corners by two pixels (the picture's projection is convex), and
// the picture must have no translucent pixel. The answer about the picture is kept in the cache.
bool pictureHidesCanvas(const Scene& scene, const AnnotationCameraProjection& projection,
                        LayerCache* cache) {
    const ui::PerCornerRadii& r = scene.geometry.imageCornerRadii;
    const double inset = std::max({r.topLeft, r.topRight, r.bottomLeft, r.bottomRight, 0.0}) + 2;
    const QRectF clear = scene.pictureRect.adjusted(inset, inset, -inset, -inset);
    if (clear.isEmpty()) return false;
    const double w = scene.canvas.width();
    const double h = scene.canvas.height();
    for (const QPointF corner : {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)}) {
        const auto seen = projection.unproject(corner);
        if (!seen || !clear.contains(*seen)) return false;
    }
    if (!cache) return isOpaque(scene.picture);
    const std::string key = "opaque picture " + sizeText(scene.picture.size());
    if (const auto known = cache->image(key)) return known->pixel(0, 0) != 0;
    const bool opaque = isOpaque(scene.picture);
    QImage answer(1, 1, kFormat);
    answer.fill(opaque ? Qt::white : Qt::transparent);
    cache->store(key, answer);
    return opaque;
}

std::expected<void, AnnotationRenderError> drawTiltedCard(QPainter& painter, QImage& canvas,
                                                          const Scene& scene,
                                                          const AnnotationCameraProjection& projection,
                                                          LayerCache* cache, bool castsShadow) {
    const QRectF shadowRect = scene.geometry.shadowCastingRect();
    const double size = std::min(shadowRect.width(), shadowRect.height());
    if (castsShadow && projection.isInFront(shadowRect)) {
        if (const auto ground = tiltedCardShadowParameters(scene.settings, size)) {
            const auto corners = projection.projectedCorners(shadowRect);
            drawProjectedShadow(painter, {corners.begin(), corners.end()}, *ground);
        }
    }
    const CardLayer cardLayer = cardLayerRect(scene, projection, shadowRect);
    const QRectF layerRect = cardLayer.rect;
    const bool cacheable =
        cache && !scene.hooks.drawPictureContent && !scene.hooks.pictureContentBounds;
    const std::string key = "card " + sizeText(scene.canvas) + " " + rectText(layerRect);
    std::optional<QImage> layer = cacheable ? cache->image(key) : std::nullopt;
    if (!layer) {
        auto rendered = renderCardLayer(scene, layerRect);
        if (!rendered) return std::unexpected(rendered.error());
        if (cacheable) cache->store(key, *rendered);
        layer = std::move(*rendered);
    }
    // Warped straight onto the canvas: the raster painter has nothing pending, and nothing
    // about its state (no clip, no opacity) would change the plain source-over blend.
    const auto warped =
        drawCameraProjection(canvas, *layer, projection, layerRect, cardLayer.content);
    if (!warped) return std::unexpected(renderError(warped.error()));
    return {};
}

}  // namespace

std::string_view describe(AnnotationRenderError error) {
    switch (error) {
        case AnnotationRenderError::fileWriteUnknown:
            return "The picture couldn't be rendered.";
        case AnnotationRenderError::progressiveBlurFailed:
            return describe(AnnotationMockupEffectsError::progressiveBlurFailed);
        case AnnotationRenderError::cameraProjectionFailed:
            return describe(AnnotationMockupEffectsError::cameraProjectionFailed);
    }
    return {};
}

QRectF wholePixelPictureRect(QSize canvas, QSize picture, QPointF origin, double border) {
    // The border is held to whole pixels here so that the picture lands on whole pixels even
    // when its width has a fraction.
    const double b = std::ceil(std::max(border, 0.0));
    const auto axis = [b](int canvasSide, int pictureSide, double layout) {
        const double drawn = std::min(canvasSide, pictureSide);
        const double slack = canvasSide - drawn;
        const double lo = std::min(slack, b);
        const double hi = std::max(lo, slack - b);
        return std::pair{std::min(hi, std::max(lo, std::round(layout))), drawn};
    };
    const auto [x, w] = axis(canvas.width(), picture.width(), origin.x());
    const auto [y, h] = axis(canvas.height(), picture.height(), origin.y());
    return {x, y, w, h};
}

std::expected<QImage, AnnotationRenderError> AnnotationBackgroundRenderer::render(
    const QImage& input, const AnnotationBackgroundSettings& settings,
    const AnnotationBackgroundRenderHooks& hooks, LayerCache* cache) {
    QImage picture = input.convertToFormat(kFormat);
    const QSize pictureSize = picture.size();
    const auto metrics = settings.metrics(QSizeF(pictureSize));
    const QSize canvasSize(std::max(1, int(std::ceil(metrics.canvasSize.width()))),
                           std::max(1, int(std::ceil(metrics.canvasSize.height()))));
    // Every pixel is written by the backdrop step before anything is blended onto it.
    QImage canvas = makeScratchImage(canvasSize, ScratchContents::undefined);
    if (canvas.isNull()) return std::unexpected(AnnotationRenderError::fileWriteUnknown);

    const double border = settings.borderWidth(pictureSize.width(), pictureSize.height());
    const QRectF pictureRect =
        wholePixelPictureRect(canvasSize, pictureSize, metrics.imageRect.topLeft(), border);
    const auto chrome = AnnotationFrameChromeInsets::of(settings.windowFrame, QSizeF(pictureSize));
    const QRectF borderRect = pictureRect.adjusted(-border, -border, border, border);
    const QRectF cardRect(borderRect.left() - chrome.left, borderRect.top() - chrome.top,
                          borderRect.width() + chrome.left + chrome.right,
                          borderRect.height() + chrome.top + chrome.bottom);
    const AnnotationScreenshotFrameGeometry geometry(settings, false, pictureRect, cardRect);
    const bool isDark = settings.windowFrame != AnnotationWindowFrame::none &&
                        resolvesToDarkChrome(settings.windowFrameTone, &input);

    const auto& blur = settings.progressiveBlur;
    const bool blurPresent = isProgressiveBlurPresent(blur);
    if (blurPresent && blur.edgeMode == AnnotationProgressiveBlurEdgeMode::clipped) {
        auto blurred = applyProgressiveBlur(picture, blur);
        if (!blurred) return std::unexpected(renderError(blurred.error()));
        picture = std::move(*blurred);
    }
    const Scene scene{settings, hooks,  metrics,   picture, pictureRect, geometry.imagePath(),
                      geometry, isDark, canvasSize};
    {
        QPainter painter(&canvas);
        // Every edge antialiased, as the canvas draws it: the rounded clips of the card's
        // shadow and frame would otherwise step at small corner radii.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (settings.camera.isActive()) {
            const auto projection = AnnotationCameraProjection::make(
                settings.camera, QRectF(QPointF(0, 0), canvasSize), pictureRect,
                QSizeF(canvasSize));
            // A close-up the picture fills: the canvas is all written by the warp.
            const bool hidden = !hooks.drawPictureContent && !hooks.pictureContentBounds &&
                                pictureHidesCanvas(scene, projection, cache);
            if (!hidden) drawCachedBackdrop(painter, settings, canvasSize, cache);
            const auto drawn = drawTiltedCard(painter, canvas, scene, projection, cache, !hidden);
            if (!drawn) return std::unexpected(drawn.error());
        } else {
            drawCachedBackdrop(painter, settings, canvasSize, cache);
            drawCard(painter, settings, geometry, isDark, !settings.style.isNone());
            drawPicture(painter, picture, pictureRect, scene.clip);
            if (hooks.drawPictureContent) {
                hooks.drawPictureContent(painter, metrics, pictureRect, scene.clip);
            }
        }
        if (hooks.drawCanvasContent) hooks.drawCanvasContent(painter, metrics, pictureRect);
    }
    if (blurPresent && blur.edgeMode == AnnotationProgressiveBlurEdgeMode::bleed) {
        auto blurred = applyProgressiveBlur(canvas, blur);
        if (!blurred) return std::unexpected(renderError(blurred.error()));
        canvas = std::move(*blurred);
    }
    if (hooks.drawOverlay) {
        QPainter painter(&canvas);
        hooks.drawOverlay(painter, metrics, pictureRect);
    }
    // The result takes the picture's profile, so the picture's own numbers stay as they are. The
    // look's colours are not matched into that profile: the editor paints without colour
    // management, and the settled scene must show the backdrop the live canvas drew under it.
    canvas.setColorSpace(input.colorSpace().isValid() ? input.colorSpace()
                                                      : QColorSpace(QColorSpace::SRgb));
    return canvas;
}

}  // namespace annotation
