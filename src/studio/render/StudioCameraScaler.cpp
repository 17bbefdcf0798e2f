#include "studio/render/StudioCameraScaler.h"

#include <immintrin.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Parallel.h"

namespace studio::render {

namespace {

// For one axis: each output cell covers [i·step, (i+1)·step) of the source; its taps and weights.
struct AxisTaps {
    std::vector<int> first;    // first source index per output cell
    std::vector<int> count;    // source pixels touched
    std::vector<float> weight; // flattened weights, per cell `count` of them, summing to 1
    std::vector<int> offset;   // where each cell's weights start
};

AxisTaps makeTaps(int sourceSize, int outSize) {
    AxisTaps taps;
    const double step = static_cast<double>(sourceSize) / outSize;
    for (int i = 0; i < outSize; ++i) {
        const double from = i * step;
        const double to = std::min<double>(sourceSize, (i + 1) * step);
        const int first = static_cast<int>(std::floor(from));
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(to)) - 1);
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.offset.push_back(static_cast<int>(taps.weight.size()));
        for (int s = first; s <= last; ++s) {
            const double covered = std::min<double>(s + 1, to) - std::max<double>(s, from);
            taps.weight.push_back(static_cast<float>(covered / step));
        }
    }
    return taps;
}

// One source row averaged across: out[4·ox + c] for the channels b, g, r, a (the bytes of a
// pixel in memory order).
void reduceRowPlain(const QRgb* line, const AxisTaps& xs, int ow, float* out) {
    for (int ox = 0; ox < ow; ++ox) {
        float a = 0, r = 0, g = 0, b = 0;
        const QRgb* p = line + xs.first[ox];
        const float* w = &xs.weight[xs.offset[ox]];
        for (int j = 0, n = xs.count[ox]; j < n; ++j) {
            a += w[j] * float(p[j] >> 24);
            r += w[j] * float((p[j] >> 16) & 0xff);
            g += w[j] * float((p[j] >> 8) & 0xff);
            b += w[j] * float(p[j] & 0xff);
        }
        out[4 * ox] = b;
        out[4 * ox + 1] = g;
        out[4 * ox + 2] = r;
        out[4 * ox + 3] = a;
    }
}

// The same with a pixel's four bytes widened to four floats at once.
[[gnu::target("sse4.1")]] void reduceRowSse41(const QRgb* line, const AxisTaps& xs, int ow, float* out) {
    for (int ox = 0; ox < ow; ++ox) {
        __m128 sum = _mm_setzero_ps();
        const QRgb* p = line + xs.first[ox];
        const float* w = &xs.weight[xs.offset[ox]];
        for (int j = 0, n = xs.count[ox]; j < n; ++j) {
            const __m128 pixel = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(p[j]))));
            sum = _mm_add_ps(sum, _mm_mul_ps(pixel, _mm_set1_ps(w[j])));
        }
        _mm_storeu_ps(out + 4 * ox, sum);
    }
}

void reduceRow(const QRgb* line, const AxisTaps& xs, int ow, float* out) {
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    if (sse41) {
        reduceRowSse41(line, xs, ow, out);
    } else {
        reduceRowPlain(line, xs, ow, out);
    }
}

// A row of sums, b, g, r, a per pixel, rounded into pixels.
void storeRowPlain(const float* sum, int ow, QRgb* dst) {
    for (int ox = 0; ox < ow; ++ox) {
        const float* cell = sum + static_cast<std::size_t>(ox) * 4;
        dst[ox] = qRgba(static_cast<int>(cell[2] + 0.5f), static_cast<int>(cell[1] + 0.5f),
                        static_cast<int>(cell[0] + 0.5f), static_cast<int>(cell[3] + 0.5f));
    }
}

// The same, a pixel's four sums narrowed back to its four bytes at once.
[[gnu::target("sse4.1")]] void storeRowSse41(const float* sum, int ow, QRgb* dst) {
    const __m128 half = _mm_set1_ps(0.5f);
    for (int ox = 0; ox < ow; ++ox) {
        const __m128i words = _mm_cvttps_epi32(_mm_add_ps(_mm_loadu_ps(sum + 4 * ox), half));
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(words, words), _mm_setzero_si128());
        dst[ox] = static_cast<QRgb>(_mm_cvtsi128_si32(bytes));
    }
}

void storeRow(const float* sum, int ow, QRgb* dst) {
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    if (sse41) {
        storeRowSse41(sum, ow, dst);
    } else {
        storeRowPlain(sum, ow, dst);
    }
}

}  // namespace

void areaReduce(const QImage& source, QImage& out) {
    const int sw = source.width();
    const int ow = out.width();
    const int oh = out.height();
    if (ow < 1 || oh < 1 || sw < 1 || source.height() < 1) return;
    const AxisTaps xs = makeTaps(sw, ow);
    const AxisTaps ys = makeTaps(source.height(), oh);
    // Each source row is averaged across once and kept while the output rows that read it are
    // made; bands of output rows go to several threads, as a preview paints on the main thread.
    constexpr int kBandRows = 32;
    const int bands = (oh + kBandRows - 1) / kBandRows;
    const std::size_t rowFloats = static_cast<std::size_t>(ow) * 4;
    uchar* const bits = out.bits();  // detached here, once, before the threads write
    const qsizetype stride = out.bytesPerLine();
    foundation::runInParallel(static_cast<std::size_t>(bands), foundation::pictureThreads(4), [&](std::size_t band) {
        const int from = static_cast<int>(band) * kBandRows;
        const int to = std::min(oh, from + kBandRows);
        // Rows reduced so far, by source row, at most as many as one output row reads plus one.
        int widest = 1;
        for (int oy = from; oy < to; ++oy) widest = std::max(widest, ys.count[oy]);
        const int ringSize = widest + 1;
        std::vector<float> reduced(rowFloats * static_cast<std::size_t>(ringSize));
        std::vector<int> held(static_cast<std::size_t>(ringSize), -1);
        std::vector<float> sum(rowFloats);
        for (int oy = from; oy < to; ++oy) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (int k = 0; k < ys.count[oy]; ++k) {
                const int sy = ys.first[oy] + k;
                const std::size_t slot = static_cast<std::size_t>(sy % ringSize);
                float* row = &reduced[slot * rowFloats];
                if (held[slot] != sy) {
                    reduceRow(reinterpret_cast<const QRgb*>(source.constScanLine(sy)), xs, ow, row);
                    held[slot] = sy;
                }
                const float wy = ys.weight[ys.offset[oy] + k];
                for (std::size_t i = 0; i < rowFloats; ++i) sum[i] += wy * row[i];
            }
            storeRow(sum.data(), ow, reinterpret_cast<QRgb*>(bits + stride * oy));
        }
    });
}

void halveReduce(const QImage& source, QImage& out) {
    const QSize size(source.width() / 2, source.height() / 2);
    if (size.isEmpty()) return;
    if (out.size() != size || out.format() != QImage::Format_ARGB32_Premultiplied) {
        out = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (out.isNull()) return;
    }
    const int ow = size.width();
    const int oh = size.height();
    constexpr int kBandRows = 64;
    const int bands = (oh + kBandRows - 1) / kBandRows;
    uchar* const bits = out.bits();  // detached here, once, before the threads write
    const qsizetype stride = out.bytesPerLine();
    const auto average = [](QRgb a, QRgb b) {  // per byte, rounded up, as _mm_avg_epu8
        return (a | b) - (((a ^ b) >> 1) & 0x7f7f7f7fu);
    };
    // RGBA8888 (a player's picture) is read as it stands, red and blue swapped after the means:
    // where every pixel is opaque that is what a premultiplied copy would give; elsewhere each
    // pixel is premultiplied first, as the copy would be.
    const bool rgba = source.format() == QImage::Format_RGBA8888;
    const auto swapRedBlue = [](__m128i v) {
        const __m128i low = _mm_set1_epi32(0xff);
        return _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(static_cast<int>(0xff00ff00u))),
                            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                         _mm_slli_epi32(_mm_and_si128(v, low), 16)));
    };
    const auto premultiplied = [rgba](QRgb pixel) {
        if (!rgba) return pixel;
        const QRgb argb = (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16);
        return qPremultiply(argb);
    };
    foundation::runInParallel(static_cast<std::size_t>(bands), foundation::pictureThreads(4), [&](std::size_t band) {
        const int from = static_cast<int>(band) * kBandRows;
        const int to = std::min(oh, from + kBandRows);
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
        for (int oy = from; oy < to; ++oy) {
            const auto* top = reinterpret_cast<const QRgb*>(source.constScanLine(2 * oy));
            const auto* bottom = reinterpret_cast<const QRgb*>(source.constScanLine(2 * oy + 1));
            auto* dst = reinterpret_cast<QRgb*>(bits + stride * oy);
            const auto one = [&](int ox) {
                dst[ox] = average(average(premultiplied(top[2 * ox]), premultiplied(bottom[2 * ox])),
                                  average(premultiplied(top[2 * ox + 1]), premultiplied(bottom[2 * ox + 1])));
            };
            int ox = 0;
            // Four output pixels from eight of each row at a time.
            for (; ox + 4 <= ow; ox += 4) {
                const auto* t = reinterpret_cast<const __m128i*>(top + 2 * ox);
                const auto* b = reinterpret_cast<const __m128i*>(bottom + 2 * ox);
                const __m128i t0 = _mm_loadu_si128(t), t1 = _mm_loadu_si128(t + 1);
                const __m128i b0 = _mm_loadu_si128(b), b1 = _mm_loadu_si128(b + 1);
                if (rgba) {
                    const __m128i alphas = _mm_and_si128(_mm_and_si128(t0, t1), _mm_and_si128(b0, b1));
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(alphas, opaque), opaque)) != 0xffff) {
                        for (int k = 0; k < 4; ++k) one(ox + k);
                        continue;
                    }
                }
                const __m128 left = _mm_castsi128_ps(_mm_avg_epu8(t0, b0));
                const __m128 right = _mm_castsi128_ps(_mm_avg_epu8(t1, b1));
                const __m128i even = _mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(2, 0, 2, 0)));
                const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(left, right, _MM_SHUFFLE(3, 1, 3, 1)));
                const __m128i mean = _mm_avg_epu8(even, odd);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + ox), rgba ? swapRedBlue(mean) : mean);
            }
            for (; ox < ow; ++ox) one(ox);
        }
    });
}

std::optional<QImage> StudioCameraScaler::scale(const QImage& source, QSizeF target) {
    if (!std::isfinite(target.width()) || !std::isfinite(target.height())) return std::nullopt;
    const auto width = static_cast<long long>(std::round(target.width()));
    const auto height = static_cast<long long>(std::round(target.height()));
    if (width < 2 || height < 2 || m_failed) return std::nullopt;
    if (source.format() != QImage::Format_ARGB32_Premultiplied && source.format() != QImage::Format_RGB32 &&
        source.format() != QImage::Format_ARGB32) {
        return std::nullopt;
    }
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    if (source.size() == size) return source;
    if (m_output.size() != size) m_output = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (m_output.isNull()) {
        m_failed = true;
        return std::nullopt;
    }
    const QImage premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied
                                     ? source
                                     : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (size.width() <= source.width() && size.height() <= source.height()) {
        areaReduce(premultiplied, m_output);
    } else {
        m_output.fill(Qt::transparent);
        QPainter painter(&m_output);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), premultiplied);
    }
    return m_output;
}

}  // namespace studio::render
