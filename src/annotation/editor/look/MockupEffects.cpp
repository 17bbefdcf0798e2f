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

// Below this deviation, in pixels of the reduced copy, a level is not reduced further.
constexpr double kMinReducedSigma = 2.5;
constexpr int kMaxReduction = 8;

int blurReduction(double lightestSigma) {
    if (!std::isfinite(lightestSigma)) return 1;
    return std::clamp(int(lightestSigma / kMinReducedSigma), 1, kMaxReduction);
}

// The deviation, in reduced pixels, that gives `sigma` full-size pixels once the block average
// (variance d²/12) and the bilinear enlargement (d²/6) have added theirs.
double reducedSigma(double sigma, int d) {
    if (d <= 1) return sigma;
    return std::sqrt(std::max(sigma * sigma - d * d / 4.0, 0.25)) / d;
}

// Each d × d block of premultiplied pixels averaged, over the image grown by `pad` pixels on
// every side by repeating its edge pixels: the blur of the reduced copy then sees the same
// repeated edges as a blur at full size would (a line along the border stays as strong).
QImage blockAverage(const QImage& image, int d, int pad) {
    const int width = image.width();
    const int height = image.height();
    const int grownWidth = width + 2 * pad;
    const int grownHeight = height + 2 * pad;
    const int outWidth = (grownWidth + d - 1) / d;
    const int outHeight = (grownHeight + d - 1) / d;
    QImage out(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return out;
    std::vector<std::uint32_t> sums(size_t(outWidth) * 4);
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = oy * d;
        const int y1 = std::min(grownHeight, y0 + d);
        for (int y = y0; y < y1; ++y) {
            const int sourceY = std::clamp(y - pad, 0, height - 1);
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(sourceY));
            for (int x = 0; x < grownWidth; ++x) {
                const std::uint32_t p = row[std::clamp(x - pad, 0, width - 1)];
                std::uint32_t* sum = &sums[size_t(x / d) * 4];
                sum[0] += p >> 24;
                sum[1] += (p >> 16) & 0xFF;
                sum[2] += (p >> 8) & 0xFF;
                sum[3] += p & 0xFF;
            }
        }
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(oy));
        for (int ox = 0; ox < outWidth; ++ox) {
            const std::uint32_t count =
                std::uint32_t((std::min(grownWidth, ox * d + d) - ox * d) * (y1 - y0));
            const std::uint32_t* sum = &sums[size_t(ox) * 4];
            const auto mean = [&](int c) { return (sum[c] + count / 2) / count; };
            target[ox] = (mean(0) << 24) | (mean(1) << 16) | (mean(2) << 8) | mean(3);
        }
    }
    return out;
}

// Where a full-size pixel samples a copy reduced by d: the reduced sample before it, the next
// one, and the next one's weight (0…256).
struct Tap {
    int index = 0;
    int next = 0;
    std::uint32_t weight = 0;
};

// For a copy reduced by d from the image grown by `pad` pixels on every side.
std::vector<Tap> upsampleTaps(int count, int reducedCount, int d, int pad) {
    std::vector<Tap> taps(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double at = (i + pad + 0.5) / d - 0.5;
        const int index = std::clamp(int(std::floor(at)), 0, reducedCount - 1);
        const int next = std::min(index + 1, reducedCount - 1);
        const double weight = std::clamp(at - index, 0.0, 1.0);
        taps[size_t(i)] = {index, next, std::uint32_t(weight * 256 + 0.5)};
    }
    return taps;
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

    // Each blurred level is made from blocks of d × d pixels, as large as keep its blur wide
    // there: a wide blur loses nothing to it, and costs a d² part.
    struct Level {
        QImage image;
        int reduction = 1;
        std::vector<Tap> columns;  // where each full-size pixel samples it
        std::vector<Tap> rows;
    };
    std::vector<Level> levels(kBlurLevels + 1);
    levels[0].image = sharp;
    for (int k = 1; k <= kBlurLevels; ++k) {
        const double sigma = geometry.renderRadius * k / kBlurLevels;
        Level& level = levels[size_t(k)];
        level.reduction = blurReduction(sigma);
        const int d = level.reduction;
        // The edges repeated as far as the blur reaches, in whole blocks.
        const int pad = d > 1 ? d * int(std::ceil(3 * sigma / d)) : 0;
        const QImage base = d > 1 ? blockAverage(sharp, d, pad) : sharp;
        if (!base.isNull()) level.image = gaussianBlur(base, reducedSigma(sigma, d));
        if (level.image.isNull()) {
            return std::unexpected(AnnotationMockupEffectsError::progressiveBlurFailed);
        }
        if (d > 1) {
            level.columns = upsampleTaps(sharp.width(), level.image.width(), d, pad);
            level.rows = upsampleTaps(sharp.height(), level.image.height(), d, pad);
        }
    }
    QImage out(sharp.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return std::unexpected(AnnotationMockupEffectsError::progressiveBlurFailed);
    const int width = out.width();
    forRowBands(out.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
            const auto* sharpRow = reinterpret_cast<const std::uint32_t*>(sharp.constScanLine(y));
            const std::uint32_t* above[kBlurLevels + 1] = {sharpRow};
            const std::uint32_t* below[kBlurLevels + 1] = {sharpRow};
            std::uint32_t rowWeight[kBlurLevels + 1] = {};
            for (int k = 1; k <= kBlurLevels; ++k) {
                const Level& level = levels[size_t(k)];
                const Tap row = level.reduction > 1 ? level.rows[size_t(y)] : Tap{y, y, 0};
                above[k] = reinterpret_cast<const std::uint32_t*>(level.image.constScanLine(row.index));
                below[k] = reinterpret_cast<const std::uint32_t*>(level.image.constScanLine(row.next));
                rowWeight[k] = row.weight;
            }
            const auto sample = [&](int k, int x) -> std::uint32_t {
                if (levels[size_t(k)].reduction == 1) return above[k][x];
                const Tap column = levels[size_t(k)].columns[size_t(x)];
                return lerpPixel(
                    lerpPixel(above[k][column.index], above[k][column.next], column.weight),
                    lerpPixel(below[k][column.index], below[k][column.next], column.weight),
                    rowWeight[k]);
            };
            for (int x = 0; x < width; ++x) {
                const double m = geometry.maskValue({x + 0.5, y + 0.5}, settings.mode);
                if (m <= 0) {
                    target[x] = sharpRow[x];
                    continue;
                }
                const double t = m * kBlurLevels;
                const int lower = std::min(int(t), kBlurLevels - 1);
                const auto fraction = std::uint32_t((t - lower) * 256 + 0.5);
                const std::uint32_t from = sample(lower, x);
                target[x] = fraction == 0 ? from : lerpPixel(from, sample(lower + 1, x), fraction);
            }
        }
    });
    out.setColorSpace(image.colorSpace());
    return out;
}

std::expected<QImage, AnnotationMockupEffectsError> applyCameraProjection(
    const QImage& image, const AnnotationCameraProjection& projection, const QRectF& sourceRect,
    QSize outputSize, std::optional<QRectF> contentRect, QRect* coveredArea) {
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
    if (coveredArea) *coveredArea = QRect();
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
    if (coveredArea) *coveredArea = QRect(x0, y0, x1 - x0, y1 - y0);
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
