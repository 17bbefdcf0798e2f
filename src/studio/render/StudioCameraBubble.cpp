#include "studio/render/StudioCameraBubble.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "annotation/editor/look/AnnotationShadowStyle.h"
#include "annotation/editor/look/CardDrawing.h"
#include "annotation/engine/GaussianBlur.h"
#include "studio/render/StudioColorGrading.h"
#include "studio/render/StudioLookResources.h"

namespace studio::render {

namespace {

double smoothstep(double v) { return v * v * (3 - 2 * v); }

QImage makeEdgeMask(double bottomFade) {
    QImage mask(128, 256, QImage::Format_Alpha8);
    if (mask.isNull()) return mask;
    for (int i = 0; i < 256; ++i) {
        uchar* row = mask.scanLine(i);
        const double bottom =
            bottomFade == 0 ? 1.0 : smoothstep(std::clamp(((255.0 - i) / 255.0) / bottomFade, 0.0, 1.0));
        for (int j = 0; j < 128; ++j) {
            const double side = smoothstep(std::clamp(std::min(j / 127.0, 1 - j / 127.0) / 0.07, 0.0, 1.0));
            row[j] = static_cast<uchar>(std::lround(side * bottom * 255));
        }
    }
    return mask;
}

QColor srgb(const SrgbColor& c, double alpha = 1) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(alpha));
}

// A blurred black copy of `layer`'s ink at `alpha`, drawn under it a little lower; `blur` is the
// shadow's blur, a Gaussian of half that deviation. A soft shadow loses nothing when blurred
// smaller: the ink is reduced so that the blur's deviation stays at 2 pixels or more (at most a
// quarter of the size), blurred there, and its coverage alone enlarged back into black.
QImage shadowOf(const QImage& layer, double blur, double alpha) {
    const double sigma = blur / 2;
    const int reduction = std::clamp(static_cast<int>(sigma / 2), 1, 4);
    const QSize small(std::max(1, layer.width() / reduction), std::max(1, layer.height() / reduction));
    QImage coverage = annotation::gaussianBlur(
        reduction > 1 ? layer.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : layer,
        sigma * small.width() / std::max(1, layer.width()));
    if (coverage.isNull()) return coverage;
    QImage shadow(layer.size(), QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull()) return shadow;
    annotation::writeShapeShadowImage(shadow, {std::move(coverage), QRectF(shadow.rect()), alpha},
                                      QRectF(shadow.rect()), shadow.rect());
    return shadow;
}

}  // namespace

double backgroundBlurFraction(RecordingCameraBackgroundBlur blur) {
    switch (blur) {
        case RecordingCameraBackgroundBlur::off: return 0;
        case RecordingCameraBackgroundBlur::light: return 0.018;
        case RecordingCameraBackgroundBlur::strong: return 0.045;
    }
    return 0;
}

const QImage& popOutEdgeMask(double bottomFade) {
    // Function-local statics: made once even when several compositors ask at the same time.
    static const QImage sidesAndBottom = makeEdgeMask(0.2);
    static const QImage sidesOnly = makeEdgeMask(0);
    return bottomFade > 0 ? sidesAndBottom : sidesOnly;
}

std::optional<QImage> StudioCameraBubble::blurredBubbleImage(StudioCameraCutout* cutout,
                                                             const RecordingCameraBubbleSettings& camera,
                                                             const QImage& source, const QImage& scaled, QSizeF size) {
    if (!camera.isVisible || camera.layout == RecordingCameraLayout::cutout ||
        camera.backgroundBlur == RecordingCameraBackgroundBlur::off || !cutout) {
        return std::nullopt;
    }
    if (m_blurred && m_blurred->source.cacheKey() == source.cacheKey() && m_blurred->size == size &&
        m_blurred->blur == camera.backgroundBlur && m_blurred->grade == camera.grade) {
        return m_blurred->image;
    }
    auto image = cutout->backgroundBlurImage(scaled, backgroundBlurFraction(camera.backgroundBlur));
    if (!image || image->isNull()) return std::nullopt;
    m_blurred = Blurred{source, size, camera.backgroundBlur, camera.grade, *image};
    ++m_blurredImageCount;
    return image;
}

std::optional<StudioCameraBubble::Shadow> StudioCameraBubble::bubbleShadow(const QRectF& bubble, double radius,
                                                                           QSizeF canvas) {
    const BubbleShadowKey key{bubble, radius};
    if (m_shadow && m_shadow->key == key) return m_shadow->shadow;
    const double m = std::min(canvas.width(), canvas.height());
    const double b1 = 0.028 * m;
    const double o1 = 0.012 * m;
    const double pad = std::ceil(2 * b1 + o1) + 2;
    const QPointF origin(std::floor(bubble.left() - pad), std::floor(bubble.top() - pad));
    const QSize size(static_cast<int>(std::ceil(bubble.right() + pad - origin.x())),
                     static_cast<int>(std::ceil(bubble.bottom() + pad - origin.y())));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(-origin);
        const QPainterPath shape = roundedRectPath(bubble, radius);
        annotation::drawShapeShadow(painter, shape, {o1, b1 / 2, 0.22}, nullptr);
        annotation::drawShapeShadow(painter, shape, {0.002 * m, 0.002 * m, 0.28}, nullptr);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, Qt::black);  // covered by the camera
    }
    Shadow shadow{std::move(image), QRectF(origin, QSizeF(size))};
    m_shadow = KeptShadow{key, shadow};
    return shadow;
}

QRectF StudioCameraBubble::fittedRect(QSizeF picture, const QRectF& area) {
    if (!(picture.width() > 0) || !(picture.height() > 0)) return area;
    const double scale = std::min(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF size(picture.width() * scale, picture.height() * scale);
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

namespace {

double popOutCornerRadius(const QRectF& bubble) { return 0.16 * std::min(bubble.width(), bubble.height()); }

// The person's layer covers the bubble from the top of the person's rectangle down, or with no
// backdrop the person's rectangle alone.
QRectF popOutArea(const StudioPopOutPlacement& placement) {
    const QRectF& bubble = placement.bubble;
    const QRectF& popOutRect = placement.popOutRect;
    return placement.hasBackdrop
               ? QRectF(bubble.left(), popOutRect.top(), bubble.width(), bubble.bottom() - popOutRect.top())
               : popOutRect;
}

// The small gradient bubble behind a pop-out person, with its shadow, gloss and ring.
void drawPopOutBackdrop(QPainter& painter, RecordingPopOutBackdrop backdrop, const QRectF& bubble, QSizeF canvas) {
    const auto colors = gradientColors(backdrop);
    if (!colors) return;
    const double m = std::min(canvas.width(), canvas.height());
    const double r = popOutCornerRadius(bubble);
    const QPainterPath q = roundedRectPath(bubble, r);
    // Black at 0.4, blur 0.045 m: a Gaussian of half the blur, as the bubble's shadows.
    annotation::drawShapeShadow(painter, q, {0.012 * m, 0.0225 * m, 0.4}, nullptr);
    painter.fillPath(q, srgb(colors->second));
    painter.save();
    painter.setClipPath(q, Qt::IntersectClip);
    QLinearGradient wash(bubble.topLeft(), bubble.bottomRight());
    wash.setColorAt(0, srgb(colors->first));
    wash.setColorAt(1, srgb(colors->second));
    painter.fillRect(bubble, wash);
    const QPointF top(bubble.center().x(), bubble.top());
    QRadialGradient gloss(top, 0.7 * bubble.width());
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.22f));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillRect(bubble, gloss);
    painter.restore();
    QPen ring(QColor::fromRgbF(1, 1, 1, 0.18f));
    ring.setWidthF(std::max(1.0, 0.0012 * m));
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRectPath(bubble.adjusted(0.5, 0.5, -0.5, -0.5), r));
}

void drawLayer(QPainter& painter, const StudioPopOutLayer& made) {
    painter.drawImage(QPointF(made.at) + QPointF(0, made.drop), made.shadow);
    painter.drawImage(made.at, made.layer);
}

// The person in a layer over the pop-out area, clipped to a path rounded at the bottom and open
// at the top, so the head can rise above the bubble; and its shadow.
std::optional<StudioPopOutLayer> makeLayer(const QImage& person, const StudioPopOutPlacement& placement) {
    const QSizeF canvas = placement.canvas;
    const QRectF& popOutRect = placement.popOutRect;
    const QRectF area = popOutArea(placement);
    const double r = popOutCornerRadius(placement.bubble);
    const double m = std::min(canvas.width(), canvas.height());
    const double shadowBlur = 0.014 * m;  // `shadowOf` blurs by half of it
    const double margin = 2 * shadowBlur + 4;
    const QRect layerRect = popOutRect.united(area).adjusted(-margin, -margin, margin, margin).toAlignedRect();
    QImage layer(layerRect.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return std::nullopt;
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(-layerRect.topLeft());
        QPainterPath clip(QPointF(area.left(), area.top()));
        // Square at the top, where the head may rise above the bubble; the bottom corners are
        // the bubble's own circular ones.
        clip.lineTo(area.left(), area.bottom() - r);
        clip.arcTo(QRectF(area.left(), area.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
        clip.lineTo(area.right() - r, area.bottom());
        clip.arcTo(QRectF(area.right() - 2 * r, area.bottom() - 2 * r, 2 * r, 2 * r), 270, 90);
        clip.lineTo(area.right(), area.top());
        clip.closeSubpath();
        p.setClipPath(clip);
        if (placement.mirrored) {
            p.translate(popOutRect.center().x(), 0);
            p.scale(-1, 1);
            p.translate(-popOutRect.center().x(), 0);
        }
        p.drawImage(StudioCameraBubble::fittedRect(QSizeF(person.size()), popOutRect), person);
        if (!placement.hasBackdrop) {
            // Softened edges: the sides, and the bottom unless it stands on the canvas's bottom.
            const QImage& mask = popOutEdgeMask(popOutRect.bottom() >= canvas.height() - 1 ? 0 : 0.2);
            p.resetTransform();
            p.translate(-layerRect.topLeft());
            p.setClipping(false);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(area, mask);
            // Outside the mask's rectangle nothing of the person stays.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            QPainterPath outside;
            outside.addRect(QRectF(layerRect));
            outside.addRect(area);
            outside.setFillRule(Qt::OddEvenFill);
            p.fillPath(outside, Qt::transparent);
        }
    }
    StudioPopOutLayer made;
    made.placement = placement;
    made.shadow = shadowOf(layer, shadowBlur, 0.38);
    made.layer = std::move(layer);
    made.at = layerRect.topLeft();
    made.drop = 0.004 * m;
    return made;
}

}  // namespace

std::optional<StudioPopOutLayer> StudioPopOutLayer::make(const QImage& person, const StudioPopOutPlacement& placement) {
    if (person.isNull()) return std::nullopt;
    StudioColorGrader grader;
    const QImage graded = grader.grade(person, StudioColorGrader::Caching::uncached, placement.grade);
    if (graded.isNull()) return std::nullopt;
    return makeLayer(graded, placement);
}

void StudioCameraBubble::drawPopOutCamera(QPainter& painter, const QImage& person, bool mirrored,
                                          RecordingPopOutBackdrop backdrop, const QRectF& bubble,
                                          const QRectF& popOutRect, QSizeF canvas) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawPopOutBackdrop(painter, backdrop, bubble, canvas);
    if (person.isNull()) {  // no person cut out yet: the backdrop alone
        painter.restore();
        return;
    }
    const StudioPopOutPlacement placement{.mirrored = mirrored,
                                          .hasBackdrop = gradientColors(backdrop).has_value(),
                                          .bubble = bubble,
                                          .popOutRect = popOutRect,
                                          .canvas = canvas};
    const bool kept = m_popOut && m_popOut->person == person.cacheKey() && m_popOut->made.placement == placement;
    if (!kept) {
        m_popOut.reset();
        if (auto made = makeLayer(person, placement)) {
            m_popOut = KeptPopOut{person.cacheKey(), std::move(*made)};
            ++m_popOutLayerCount;
        }
    }
    if (m_popOut) drawLayer(painter, m_popOut->made);
    painter.restore();
}

void StudioCameraBubble::drawPopOutCamera(QPainter& painter, const StudioPopOutLayer& prepared,
                                          RecordingPopOutBackdrop backdrop) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawPopOutBackdrop(painter, backdrop, prepared.placement.bubble, prepared.placement.canvas);
    drawLayer(painter, prepared);
    painter.restore();
}

}  // namespace studio::render
