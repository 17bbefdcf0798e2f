#include "annotation/editor/look/MockupEffects.h"

#include <QColorSpace>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "annotation/editor/look/AnnotationProgressiveBlurGeometry.h"
#include "annotation/engine/GaussianBlur.h"

namespace annotation {

namespace {

constexpr int kBlurLevels = 3;

std::atomic<int>& threadSetting() {
    static std::atomic<int> count{int(std::max(1u, std::thread::hardware_concurrency()))};
    return count;
}

// Runs `rows(begin, end)` over [0, count) split into bands, one per effect thread.
void forRowBands(int count, const std::function<void(int, int)>& rows) {
    const int threads = std::min(effectThreadCount(), std::max(1, count / 64));
    if (threads <= 1) {
        rows(0, count);
        return;
    }
    std::vector<std::jthread> workers;
    const int band = (count + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int begin = t * band;
        const int end = std::min(count, begin + band);
        if (begin < end) workers.emplace_back([&rows, begin, end] { rows(begin, end); });
    }
    rows(0, std::min(count, band));
}

inline std::uint32_t lerpPixel(std::uint32_t a, std::uint32_t b, std::uint32_t t256) {
    // Per channel a + (b − a)·t, t in 0…256, on premultiplied ARGB.
    const std::uint32_t inv = 256 - t256;
    const std::uint32_t rb =
        (((a & 0x00FF00FFu) * inv + (b & 0x00FF00FFu) * t256) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag =
        ((((a >> 8) & 0x00FF00FFu) * inv + ((b >> 8) & 0x00FF00FFu) * t256) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

}  // namespace

std::string_view describe(AnnotationMockupEffectsError error) {
    switch (error) {
        case AnnotationMockupEffectsError::progressiveBlurFailed:
            return "The progressive blur couldn't be rendered.";
        case AnnotationMockupEffectsError::cameraProjectionFailed:
            return "The tilted screenshot couldn't be rendered.";
    }
    return {};
}

void setEffectThreadCount(int count) { threadSetting() = std::max(1, count); }
int effectThreadCount() { return threadSetting(); }

std::expected<QImage, AnnotationMockupEffectsError> applyProgressiveBlur(
    const QImage& image, const AnnotationProgressiveBlurSettings& settings) {
    if (!isProgressiveBlurPresent(settings)) return image;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return std::unexpected(AnnotationMockupEffectsError::progressiveBlurFailed);
    }
    const QRectF extent(0, 0, image.width(), image.height());
    const AnnotationProgressiveBlurGeometry geometry(extent, settings, false);
    const QImage sharp = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<QImage> levels{sharp};
    for (int k = 1; k <= kBlurLevels; ++k) {
        QImage level = gaussianBlur(sharp, geometry.renderRadius * k / kBlurLevels);
        if (level.isNull()) {
            return std::unexpected(AnnotationMockupEffectsError::progressiveBlurFailed);
        }
        levels.push_back(std::move(level));
    }
    QImage out(sharp.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return std::unexpected(AnnotationMockupEffectsError::progressiveBlurFailed);
    const int width = out.width();
    forRowBands(out.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
            const std::uint32_t* rows[kBlurLevels + 1];
            for (int k = 0; k <= kBlurLevels; ++k) {
                rows[k] = reinterpret_cast<const std::uint32_t*>(levels[k].constScanLine(y));
            }
            for (int x = 0; x < width; ++x) {
                const double m = geometry.maskValue({x + 0.5, y + 0.5}, settings.mode);
                const double t = m * kBlurLevels;
                const int lower = std::min(int(t), kBlurLevels - 1);
                const auto fraction = std::uint32_t(std::lround((t - lower) * 256));
                target[x] = lerpPixel(rows[lower][x], rows[lower + 1][x], fraction);
            }
        }
    });
    out.setColorSpace(image.colorSpace());
    return out;
}

std::expected<QImage, AnnotationMockupEffectsError> applyCameraProjection(
    const QImage& image, const AnnotationCameraProjection& projection, const QRectF& sourceRect,
    QSize outputSize) {
    if (outputSize.width() <= 0 || outputSize.height() <= 0) {
        return std::unexpected(AnnotationMockupEffectsError::cameraProjectionFailed);
    }
    const auto corners = projection.projectedCorners(sourceRect);
    const auto mapping =
        homographyMapping(sourceRect, {corners[0], corners[1], corners[2], corners[3]});
    const auto back = mapping ? mapping->inverted() : std::nullopt;
    QImage out(outputSize, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull() || !back) {
        return std::unexpected(AnnotationMockupEffectsError::cameraProjectionFailed);
    }
    out.fill(Qt::transparent);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = source.width();
    const int sh = source.height();
    if (sw <= 0 || sh <= 0) return out;

    // Only rows and columns the quad covers are visited.
    double minX = outputSize.width(), maxX = 0, minY = outputSize.height(), maxY = 0;
    for (const QPointF& c : corners) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    const int x0 = std::clamp(int(std::floor(minX)), 0, outputSize.width());
    const int x1 = std::clamp(int(std::ceil(maxX)), 0, outputSize.width());
    const int y0 = std::clamp(int(std::floor(minY)), 0, outputSize.height());
    const int y1 = std::clamp(int(std::ceil(maxY)), 0, outputSize.height());
    const AnnotationHomography h = *back;
    const double left = sourceRect.left();
    const double top = sourceRect.top();
    const double scaleX = sw / sourceRect.width();
    const double scaleY = sh / sourceRect.height();
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(source.constBits());
    const qsizetype stride = source.bytesPerLine() / 4;

    forRowBands(y1 - y0, [&](int begin, int end) {
        for (int row = y0 + begin; row < y0 + end; ++row) {
            auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(row));
            const double py = row + 0.5;
            for (int x = x0; x < x1; ++x) {
                const double px = x + 0.5;
                const double w = h.g * px + h.h * py + h.i;
                if (!(w > 1e-9)) continue;
                const double u = ((h.a * px + h.b * py + h.c) / w - left) * scaleX - 0.5;
                const double v = ((h.d * px + h.e * py + h.f) / w - top) * scaleY - 0.5;
                if (!(u > -1 && v > -1 && u < sw && v < sh)) continue;
                const int iu = int(std::floor(u));
                const int iv = int(std::floor(v));
                const auto fu = std::uint32_t((u - iu) * 256);
                const auto fv = std::uint32_t((v - iv) * 256);
                const auto at = [&](int sx, int sy) -> std::uint32_t {
                    if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return 0;
                    return pixels[sy * stride + sx];
                };
                const std::uint32_t top2 = lerpPixel(at(iu, iv), at(iu + 1, iv), fu);
                const std::uint32_t bottom2 = lerpPixel(at(iu, iv + 1), at(iu + 1, iv + 1), fu);
                target[x] = lerpPixel(top2, bottom2, fv);
            }
        }
    });
    return out;
}

}  // namespace annotation
