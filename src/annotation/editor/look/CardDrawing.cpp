#include "annotation/editor/look/CardDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void writeShapeShadowImage(QImage& target, const ShapeShadowImage& shadow, const QRectF& place,
                           QRect clip) {
    const QImage& mask = shadow.mask;
    const int w = mask.width();
    const int h = mask.height();
    if (w <= 0 || h <= 0 || !(place.width() > 0) || !(place.height() > 0) ||
        mask.format() != QImage::Format_ARGB32_Premultiplied ||
        target.format() != QImage::Format_ARGB32_Premultiplied) {
        return;
    }
    const QRect area = place.toAlignedRect().intersected(clip).intersected(target.rect());
    if (area.isEmpty()) return;
    const auto opacity = std::uint16_t(std::clamp(shadow.opacity, 0.0, 1.0) * 256 + 0.5);
    const double sx = w / place.width();
    const double sy = h / place.height();
    const int width = area.width();
    // Each target column's two mask columns and the weight of the second (0…256).
    struct Column {
        int index;
        int next;
        std::uint32_t weight;
    };
    std::vector<Column> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double at =
            std::clamp((area.left() + x + 0.5 - place.left()) * sx - 0.5, 0.0, double(w - 1));
        const int i = int(at);
        columns[size_t(x)] = {i, std::min(i + 1, w - 1), std::uint32_t((at - i) * 256 + 0.5)};
    }
    // A mask row's alpha enlarged to the area's columns, made once for all the target rows
    // between it and the next: two are in use at a time.
    struct Row {
        int index = -1;
        std::vector<std::uint16_t> alpha;
    };
    Row rows[2];
    const auto enlarged = [&](int index) -> const std::uint16_t* {
        for (Row& row : rows) {
            if (row.index == index) return row.alpha.data();
        }
        Row& row = rows[0].index < rows[1].index ? rows[0] : rows[1];  // the one above
        row.index = index;
        row.alpha.resize(size_t(width));
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(mask.constScanLine(index));
        for (int x = 0; x < width; ++x) {
            const Column& c = columns[size_t(x)];
            row.alpha[size_t(x)] = std::uint16_t(
                ((pixels[c.index] >> 24) * (256 - c.weight) + (pixels[c.next] >> 24) * c.weight) >>
                8);
        }
        return row.alpha.data();
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const double at = std::clamp((y + 0.5 - place.top()) * sy - 0.5, 0.0, double(h - 1));
        const int index = int(at);
        const auto t = std::uint16_t((at - index) * 256 + 0.5);
        const std::uint16_t* above = enlarged(index);
        const std::uint16_t* below = enlarged(std::min(index + 1, h - 1));
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + area.left();
        int x = 0;
#if defined(__SSE2__)
        // Eight pixels at a time, in 16-bit lanes: the same sums as below.
        const __m128i weightAbove = _mm_set1_epi16(short(256 - t));
        const __m128i weightBelow = _mm_set1_epi16(short(t));
        const __m128i scale = _mm_set1_epi16(short(opacity));
        const __m128i zero = _mm_setzero_si128();
        for (; x + 8 <= width; x += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
            const __m128i mixed = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(a, weightAbove), _mm_mullo_epi16(b, weightBelow)), 8);
            const __m128i alpha = _mm_srli_epi16(_mm_mullo_epi16(mixed, scale), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_slli_epi32(_mm_unpacklo_epi16(zero, alpha), 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4),
                             _mm_slli_epi32(_mm_unpackhi_epi16(zero, alpha), 8));
        }
#endif
        for (; x < width; ++x) {
            const std::uint32_t mixed = (above[x] * (256u - t) + below[x] * std::uint32_t(t)) >> 8;
            out[x] = ((mixed * opacity) >> 8) << 24;
        }
    }
}

void drawShapeShadow(QPainter& painter, const QPainterPath& shape,
                     const AnnotationShadowParameters& parameters, const QPainterPath* hole) {
    if (const auto shadow = shapeShadowImage(shape, parameters)) drawShapeShadowImage(painter, *shadow, hole);
}

void AnnotationBackgroundRenderer::drawCard(QPainter& painter,
                                            const AnnotationBackgroundSettings& settings,
                                            const AnnotationScreenshotFrameGeometry& geometry,
                                            bool isDark, bool castsShadow) {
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

void AnnotationBackgroundRenderer::drawProjectedShadow(
    QPainter& painter, const std::vector<QPointF>& points,
    const AnnotationShadowParameters& parameters) {
    if (points.size() < 3) return;
    QPainterPath polygon;
    polygon.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) polygon.lineTo(points[i]);
    polygon.closeSubpath();
    drawShapeShadow(painter, polygon, parameters, nullptr);
}

}  // namespace annotation
