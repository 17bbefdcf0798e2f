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
#include "annotation/editor/look/ScratchImages.h"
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
                const auto fraction = std::uint32_t((t - lower) * 256 + 0.5);
                target[x] = lerpPixel(rows[lower][x], rows[lower + 1][x], fraction);
            }
        }
    });
    out.setColorSpace(image.colorSpace());
    return out;
}

std::expected<QImage, AnnotationMockupEffectsError> applyCameraProjection(
    const QImage& image, const AnnotationCameraProjection& projection, const QRectF& sourceRect,
    QSize outputSize, std::optional<QRectF> contentRect) {
    if (outputSize.width() <= 0 || outputSize.height() <= 0) {
        return std::unexpected(AnnotationMockupEffectsError::cameraProjectionFailed);
    }
    const auto corners = projection.projectedCorners(sourceRect);
    const auto mapping =
        homographyMapping(sourceRect, {corners[0], corners[1], corners[2], corners[3]});
    const auto back = mapping ? mapping->inverted() : std::nullopt;
    QImage out = makeScratchImage(outputSize);
    if (out.isNull() || !back) {
        return std::unexpected(AnnotationMockupEffectsError::cameraProjectionFailed);
    }
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = source.width();
    const int sh = source.height();
    if (sw <= 0 || sh <= 0) return out;

    // Only the output the content lands on is visited.
    auto bounds = corners;
    if (contentRect && projection.isInFront(*contentRect)) {
        bounds = projection.projectedCorners(contentRect->intersected(sourceRect));
    }
    double minX = outputSize.width(), maxX = 0, minY = outputSize.height(), maxY = 0;
    for (const QPointF& c : bounds) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    const int x0 = std::clamp(int(std::floor(minX)) - 1, 0, outputSize.width());
    const int x1 = std::clamp(int(std::ceil(maxX)) + 1, 0, outputSize.width());
    const int y0 = std::clamp(int(std::floor(minY)) - 1, 0, outputSize.height());
    const int y1 = std::clamp(int(std::ceil(maxY)) + 1, 0, outputSize.height());
    const AnnotationHomography h = *back;
    const double scaleX = sw / sourceRect.width();
    const double scaleY = sh / sourceRect.height();
    // Source pixel coordinates straight from the output pixel: fold the rectangle's offset and
    // scale into the matrix rows.
    const double ua = h.a * scaleX, ub = h.b * scaleX, uc = h.c * scaleX;
    const double va = h.d * scaleY, vb = h.e * scaleY, vc = h.f * scaleY;
    const double ox = sourceRect.left() * scaleX + 0.5;
    const double oy = sourceRect.top() * scaleY + 0.5;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(source.constBits());
    const qsizetype stride = source.bytesPerLine() / 4;
    const auto at = [&](int sx, int sy) -> std::uint32_t {
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return 0;
        return pixels[sy * stride + sx];
    };

    // The exact perspective division runs every kSpan pixels; between two exact points the
    // source position moves linearly in 16.16 fixed point (the error stays far below a pixel
    // for any tilt the camera allows).
    constexpr int kSpan = 16;
    const auto exact = [&](double px, double py, double& u, double& v) {
        const double w = h.g * px + h.h * py + h.i;
        if (!(w > 1e-9)) return false;
        u = (ua * px + ub * py + uc) / w - ox;
        v = (va * px + vb * py + vc) / w - oy;
        return true;
    };
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    forRowBands(y1 - y0, [&](int begin, int end) {
        for (int row = y0 + begin; row < y0 + end; ++row) {
            auto* target = reinterpret_cast<std::uint32_t*>(outBits + row * outStride);
            const double py = row + 0.5;
            for (int sx = x0; sx < x1; sx += kSpan) {
                const int count = std::min(kSpan, x1 - sx);
                double u0, v0, u1, v1;
                if (!exact(sx + 0.5, py, u0, v0) || !exact(sx + count + 0.5, py, u1, v1)) {
                    // Near the horizon: every pixel on its own.
                    for (int x = sx; x < sx + count; ++x) {
                        double u, v;
                        if (!exact(x + 0.5, py, u, v) || !(u > -1 && v > -1 && u < sw && v < sh)) {
                            continue;
                        }
                        const int iu = int(u + 1) - 1;
                        const int iv = int(v + 1) - 1;
                        target[x] = lerpPixel(
                            lerpPixel(at(iu, iv), at(iu + 1, iv), std::uint32_t((u - iu) * 256)),
                            lerpPixel(at(iu, iv + 1), at(iu + 1, iv + 1),
                                      std::uint32_t((u - iu) * 256)),
                            std::uint32_t((v - iv) * 256));
                    }
                    continue;
                }
                constexpr double kOne = 65536.0;
                // Offset by one pixel so the fixed-point values stay positive inside the source.
                std::int64_t fu = std::llround((u0 + 1) * kOne);
                std::int64_t fv = std::llround((v0 + 1) * kOne);
                const std::int64_t du = std::llround((u1 - u0) / count * kOne);
                const std::int64_t dv = std::llround((v1 - v0) / count * kOne);
                for (int x = sx; x < sx + count; ++x, fu += du, fv += dv) {
                    if (fu <= 0 || fv <= 0) continue;
                    const int iu = int(fu >> 16) - 1;
                    const int iv = int(fv >> 16) - 1;
                    if (iu >= sw || iv >= sh) continue;
                    const auto tu = std::uint32_t((fu >> 8) & 0xFF);
                    const auto tv = std::uint32_t((fv >> 8) & 0xFF);
                    std::uint32_t p00, p10, p01, p11;
                    if (iu >= 0 && iv >= 0 && iu + 1 < sw && iv + 1 < sh) {
                        const std::uint32_t* p = pixels + iv * stride + iu;
                        p00 = p[0];
                        p10 = p[1];
                        p01 = p[stride];
                        p11 = p[stride + 1];
                    } else {
                        p00 = at(iu, iv);
                        p10 = at(iu + 1, iv);
                        p01 = at(iu, iv + 1);
                        p11 = at(iu + 1, iv + 1);
                    }
                    if ((p00 | p10 | p01 | p11) == 0) continue;
                    target[x] = lerpPixel(lerpPixel(p00, p10, tu), lerpPixel(p01, p11, tu), tv);
                }
            }
        }
    });
    return out;
}

}  // namespace annotation
