#include "annotation/editor/look/MockupEffects.h"

#include <QColorSpace>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "annotation/editor/look/AnnotationProgressiveBlurGeometry.h"
#include "annotation/editor/look/PixelMix.h"
#include "annotation/editor/look/ScratchImages.h"
#include "annotation/engine/GaussianBlur.h"
#include "foundation/Parallel.h"

namespace annotation {

namespace {

constexpr int kBlurLevels = 3;

std::atomic<int>& threadSetting() {
    // The cores this process may run on, not all the machine has.
    static std::atomic<int> count{foundation::usableCores()};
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
                return mixPremultipliedPixels(
                    mixPremultipliedPixels(above[k][column.index], above[k][column.next],
                                           column.weight),
                    mixPremultipliedPixels(below[k][column.index], below[k][column.next],
                                           column.weight),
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
                target[x] = fraction == 0
                                ? from
                                : mixPremultipliedPixels(from, sample(lower + 1, x), fraction);
            }
        }
    });
    out.setColorSpace(image.colorSpace());
    return out;
}

namespace {

// a · x per channel of a premultiplied pixel, a in 0…255, rounded as the painter's blends do.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t rb = (x & 0x00FF00FFu) * a;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((x >> 8) & 0x00FF00FFu) * a;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return ag | rb;
}

// Source-over of one premultiplied pixel.
inline void blendOver(std::uint32_t& target, std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 255) target = pixel;
    else if (pixel != 0) target = pixel + byteMul(target, 255 - alpha);
}

// Rounded half away from zero, as llround, without the library call.
inline std::int64_t roundedFixed(double x) {
    return x >= 0 ? std::int64_t(x + 0.5) : -std::int64_t(-x + 0.5);
}

// Narrows [lo, hi] to the x where a·x + b > 0.
void keepPositive(double a, double b, double& lo, double& hi) {
    if (std::abs(a) < 1e-12) {
        if (!(b > 0)) hi = lo - 1;
        return;
    }
    const double root = -b / a;
    if (a > 0) lo = std::max(lo, root);
    else hi = std::min(hi, root);
}

// The source picture of a warp, with its pixels reached through one pointer.
struct WarpSource {
    const std::uint32_t* pixels;
    qsizetype stride;  // in pixels
    int width;
    int height;

    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[y * stride + x];
    }
    bool isInside(int x, int y) const {
        return unsigned(x) < unsigned(width - 1) && unsigned(y) < unsigned(height - 1);
    }
};

// One pixel of a span: the source at the 16.16 position (offset by one pixel), bilinearly.
inline void warpPixel(const WarpSource& source, std::uint32_t& target, std::int64_t fu,
                      std::int64_t fv) {
    if (fu <= 0 || fv <= 0) return;
    const int iu = int(fu >> 16) - 1;
    const int iv = int(fv >> 16) - 1;
    if (iu >= source.width || iv >= source.height) return;
    const auto tu = std::uint32_t((fu >> 8) & 0xFF);
    const auto tv = std::uint32_t((fv >> 8) & 0xFF);
    std::uint32_t p00, p10, p01, p11;
    if (source.isInside(iu, iv)) {
        const std::uint32_t* p = source.pixels + iv * source.stride + iu;
        p00 = p[0];
        p10 = p[1];
        p01 = p[source.stride];
        p11 = p[source.stride + 1];
    } else {
        p00 = source.at(iu, iv);
        p10 = source.at(iu + 1, iv);
        p01 = source.at(iu, iv + 1);
        p11 = source.at(iu + 1, iv + 1);
    }
    if ((p00 | p10 | p01 | p11) == 0) return;
    blendOver(target, mixPremultipliedPixels(mixPremultipliedPixels(p00, p10, tu),
                                             mixPremultipliedPixels(p01, p11, tu), tv));
}

#if defined(__SSE2__)
// Two pixels at once, both inside the source: the same sums as mixPremultipliedPixels per channel,
// in 16-bit lanes, so the result is the same to the bit.
inline void warpPair(const WarpSource& source, std::uint32_t* target, std::int64_t fuA,
                     std::int64_t fvA, std::int64_t fuB, std::int64_t fvB) {
    const std::uint32_t* a =
        source.pixels + (int(fvA >> 16) - 1) * source.stride + (int(fuA >> 16) - 1);
    const std::uint32_t* b =
        source.pixels + (int(fvB >> 16) - 1) * source.stride + (int(fuB >> 16) - 1);
    const __m128i zero = _mm_setzero_si128();
    // [p00, p01, p10, p11] of each pixel.
    const __m128i quadA = _mm_unpacklo_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + source.stride)));
    const __m128i quadB = _mm_unpacklo_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + source.stride)));
    const __m128i full = _mm_set1_epi16(256);
    const __m128i tuA = _mm_set1_epi16(short((fuA >> 8) & 0xFF));
    const __m128i tuB = _mm_set1_epi16(short((fuB >> 8) & 0xFF));
    const auto mix = [&](__m128i from, __m128i to, __m128i t) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(from, _mm_sub_epi16(full, t)), _mm_mullo_epi16(to, t)), 8);
    };
    // Along the row: [top, bottom] of each pixel.
    const __m128i rowsA =
        mix(_mm_unpacklo_epi8(quadA, zero), _mm_unpackhi_epi8(quadA, zero), tuA);
    const __m128i rowsB =
        mix(_mm_unpacklo_epi8(quadB, zero), _mm_unpackhi_epi8(quadB, zero), tuB);
    // Down the column: [pixel A, pixel B].
    const __m128i tv = _mm_unpacklo_epi64(_mm_set1_epi16(short((fvA >> 8) & 0xFF)),
                                          _mm_set1_epi16(short((fvB >> 8) & 0xFF)));
    const __m128i mixed =
        mix(_mm_unpacklo_epi64(rowsA, rowsB), _mm_unpackhi_epi64(rowsA, rowsB), tv);
    const __m128i packed = _mm_packus_epi16(mixed, mixed);
    const auto pixelA = std::uint32_t(_mm_cvtsi128_si32(packed));
    const auto pixelB = std::uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
    if ((pixelA & pixelB) >> 24 == 255) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target), packed);
        return;
    }
    blendOver(target[0], pixelA);
    blendOver(target[1], pixelB);
}
#endif

// `count` output pixels from the 16.16 source position (fu, fv), stepping by (du, dv).
void warpSpan(const WarpSource& source, std::uint32_t* target, int count, std::int64_t fu,
              std::int64_t fv, std::int64_t du, std::int64_t dv) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 1 < count; x += 2, fu += 2 * du, fv += 2 * dv) {
        const std::int64_t fuB = fu + du;
        const std::int64_t fvB = fv + dv;
        const bool inside = fu > 0 && fv > 0 && fuB > 0 && fvB > 0 &&
                            source.isInside(int(fu >> 16) - 1, int(fv >> 16) - 1) &&
                            source.isInside(int(fuB >> 16) - 1, int(fvB >> 16) - 1);
        if (inside) {
            warpPair(source, target + x, fu, fv, fuB, fvB);
        } else {
            warpPixel(source, target[x], fu, fv);
            warpPixel(source, target[x + 1], fuB, fvB);
        }
    }
#endif
    for (; x < count; ++x, fu += du, fv += dv) warpPixel(source, target[x], fu, fv);
}

}  // namespace

std::expected<QRect, AnnotationMockupEffectsError> drawCameraProjection(
    QImage& target, const QImage& image, const AnnotationCameraProjection& projection,
    const QRectF& sourceRect, std::optional<QRectF> contentRect) {
    const auto corners = projection.projectedCorners(sourceRect);
    // Only the output the content lands on is visited.
    auto bounds = corners;
    if (contentRect && projection.isInFront(*contentRect)) {
        bounds = projection.projectedCorners(contentRect->intersected(sourceRect));
    }
    return drawQuadWarp(target, image, sourceRect, corners, bounds,
                        QRect(QPoint(0, 0), target.size()));
}

std::expected<QRect, AnnotationMockupEffectsError> drawQuadWarp(
    QImage& target, const QImage& image, const QRectF& sourceRect,
    const std::array<QPointF, 4>& corners, const std::array<QPointF, 4>& bounds, QRect limit) {
    limit = limit.intersected(QRect(QPoint(0, 0), target.size()));
    if (limit.isEmpty() || target.format() != QImage::Format_ARGB32_Premultiplied) {
        return std::unexpected(AnnotationMockupEffectsError::cameraProjectionFailed);
    }
    const auto mapping =
        homographyMapping(sourceRect, {corners[0], corners[1], corners[2], corners[3]});
    const auto back = mapping ? mapping->inverted() : std::nullopt;
    if (!back) return std::unexpected(AnnotationMockupEffectsError::cameraProjectionFailed);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = source.width();
    const int sh = source.height();
    if (sw <= 0 || sh <= 0) return QRect();

    double minX = limit.right() + 1, maxX = limit.left(), minY = limit.bottom() + 1,
           maxY = limit.top();
    for (const QPointF& c : bounds) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    const int x0 = std::clamp(int(std::floor(minX)) - 1, limit.left(), limit.right() + 1);
    const int x1 = std::clamp(int(std::ceil(maxX)) + 1, limit.left(), limit.right() + 1);
    const int y0 = std::clamp(int(std::floor(minY)) - 1, limit.top(), limit.bottom() + 1);
    const int y1 = std::clamp(int(std::ceil(maxY)) + 1, limit.top(), limit.bottom() + 1);
    const QRect covered(x0, y0, x1 - x0, y1 - y0);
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
    const WarpSource warpSource{pixels, stride, sw, sh};
    const auto at = [&](int sx, int sy) { return warpSource.at(sx, sy); };

    // The part of a row whose source position lies in (−1, sw) × (−1, sh) in front of the
    // camera, a pixel wider on each side: the source lines of a row are straight, so it is one
    // run, bounded by where each of those five linear conditions turns.
    const auto rowRun = [&](double py, int& from, int& to) {
        const double gy = h.h * py + h.i;
        const double uy = ub * py + uc;
        const double vy = vb * py + vc;
        double lo = x0 + 0.5, hi = x1 - 0.5;
        keepPositive(h.g, gy - 1e-9, lo, hi);
        keepPositive(ua - (ox - 1) * h.g, uy - (ox - 1) * gy, lo, hi);
        keepPositive((sw + ox) * h.g - ua, (sw + ox) * gy - uy, lo, hi);
        keepPositive(va - (oy - 1) * h.g, vy - (oy - 1) * gy, lo, hi);
        keepPositive((sh + oy) * h.g - va, (sh + oy) * gy - vy, lo, hi);
        if (!(lo <= hi)) {
            from = to = x0;
            return;
        }
        from = int(std::clamp(std::floor(lo - 0.5) - 1, double(x0), double(x1)));
        to = int(std::clamp(std::ceil(hi - 0.5) + 2, double(x0), double(x1)));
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
    uchar* outBits = target.bits();
    const qsizetype outStride = target.bytesPerLine();
    forRowBands(y1 - y0, [&](int begin, int end) {
        for (int row = y0 + begin; row < y0 + end; ++row) {
            auto* out = reinterpret_cast<std::uint32_t*>(outBits + row * outStride);
            const double py = row + 0.5;
            int from = 0, to = 0;
            rowRun(py, from, to);
            double u1 = 0, v1 = 0;
            bool endKnown = from < to && exact(from + 0.5, py, u1, v1);
            for (int sx = from; sx < to; sx += kSpan) {
                const int count = std::min(kSpan, to - sx);
                const double u0 = u1, v0 = v1;
                const bool startKnown = endKnown;
                endKnown = exact(sx + count + 0.5, py, u1, v1);
                if (!startKnown || !endKnown) {
                    // Near the horizon: every pixel on its own.
                    for (int x = sx; x < sx + count; ++x) {
                        double u, v;
                        if (!exact(x + 0.5, py, u, v) || !(u > -1 && v > -1 && u < sw && v < sh)) {
                            continue;
                        }
                        const int iu = int(u + 1) - 1;
                        const int iv = int(v + 1) - 1;
                        blendOver(out[x],
                                  mixPremultipliedPixels(
                                      mixPremultipliedPixels(at(iu, iv), at(iu + 1, iv),
                                                             std::uint32_t((u - iu) * 256)),
                                      mixPremultipliedPixels(at(iu, iv + 1), at(iu + 1, iv + 1),
                                                             std::uint32_t((u - iu) * 256)),
                                      std::uint32_t((v - iv) * 256)));
                    }
                    continue;
                }
                constexpr double kOne = 65536.0;
                // Offset by one pixel so the fixed-point values stay positive inside the source.
                const std::int64_t fu = roundedFixed((u0 + 1) * kOne);
                const std::int64_t fv = roundedFixed((v0 + 1) * kOne);
                const std::int64_t du = roundedFixed((u1 - u0) / count * kOne);
                const std::int64_t dv = roundedFixed((v1 - v0) / count * kOne);
                warpSpan(warpSource, out + sx, count, fu, fv, du, dv);
            }
        }
    });
    return covered;
}

std::expected<QImage, AnnotationMockupEffectsError> applyCameraProjection(
    const QImage& image, const AnnotationCameraProjection& projection, const QRectF& sourceRect,
    QSize outputSize, std::optional<QRectF> contentRect, QRect* coveredArea) {
    if (outputSize.width() <= 0 || outputSize.height() <= 0) {
        return std::unexpected(AnnotationMockupEffectsError::cameraProjectionFailed);
    }
    QImage out = makeScratchImage(outputSize);
    if (out.isNull()) return std::unexpected(AnnotationMockupEffectsError::cameraProjectionFailed);
    if (coveredArea) *coveredArea = QRect();
    // Over a transparent output the blend is a copy.
    const auto covered = drawCameraProjection(out, image, projection, sourceRect, contentRect);
    if (!covered) return std::unexpected(covered.error());
    if (coveredArea) *coveredArea = *covered;
    return out;
}

}  // namespace annotation
