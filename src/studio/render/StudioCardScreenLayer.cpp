#include "studio/render/StudioCardScreenLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KC_CARD_LAYER_AVX2 1
#endif

#include "studio/render/StudioLookResources.h"

namespace studio::render {

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xff000000u;
// Backdrop pixels around the card drawn again over a kept backdrop: whatever is drawn through
// the card's clip (the pointer, its ripples) can't reach them, antialiased or not.
constexpr int kKeptBackdropMargin = 2;

bool isUsableBackdrop(const QImage& backdrop, QSize canvas) {
    if (backdrop.isNull()) return true;
    return backdrop.size() == canvas &&
           (backdrop.format() == QImage::Format_ARGB32_Premultiplied || backdrop.format() == QImage::Format_RGB32);
}

bool isFiniteSample(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

// The share of pixel [p, p + 1) that [from, to) covers.
double coveredShare(int p, double from, double to) {
    return std::clamp(std::min(p + 1.0, to) - std::max(double(p), from), 0.0, 1.0);
}

void copyBackdropRow(const std::uint32_t* backdrop, std::uint32_t* out, int from, int to) {
    if (to <= from) return;
    if (backdrop) {
        std::memcpy(out + from, backdrop + from, std::size_t(to - from) * 4);
    } else {
        std::fill(out + from, out + to, kOpaqueBlack);
    }
}

// Per channel (a·(256 − t) + b·t) >> 8, the painter's 8-bit bilinear step.
inline std::uint32_t mixChannels(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
    const std::uint32_t inverse = 256 - t;
    const std::uint32_t rb = ((a & 0x00ff00ffu) * inverse + (b & 0x00ff00ffu) * t) & 0xff00ff00u;
    const std::uint32_t ag = (((a >> 8) & 0x00ff00ffu) * inverse + ((b >> 8) & 0x00ff00ffu) * t) & 0xff00ff00u;
    return ag | (rb >> 8);
}

#if defined(KC_CARD_LAYER_AVX2)
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// mixChannels over whole blocks of eight pixels of two rows; the pixels done.
[[gnu::target("avx2")]] int mixRowsAvx2(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t t,
                                        int count, std::uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weight = _mm256_set1_epi16(short(t));
    const __m256i inverse = _mm256_set1_epi16(short(256 - t));
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + k));
        const __m256i low = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), inverse),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), weight)),
            8);
        const __m256i high = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), inverse),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), weight)),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(low, high));
    }
    return k;
}

// Eight pixels from `p` on.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i eightPixels(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The pixel pairs from `a` and `b` in the low half, from `c` and `d` in the high one.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pixelPairsAvx2(const std::uint32_t* row, int a, int b,
                                                                          int c, int d) {
    const auto pair = [row](int at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at));
    };
    return _mm256_set_m128i(_mm_unpacklo_epi64(pair(c), pair(d)), _mm_unpacklo_epi64(pair(a), pair(b)));
}

// The weights of pixels `i` (low half) and `j` (high half).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pairWeightsAvx2(const std::uint16_t* weights, int i,
                                                                           int j) {
    return _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * j)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * i)));
}

// scaleMixedRow's pairs over whole blocks of eight pixels; the pixels done. A block whose pairs
// start within sixteen pixels of its first (a card at its size or larger, or down to about
// half of it) takes them from two or four loads, shuffled; any other gathers them pair by pair.
// Pixels 0, 1, 2, 3 go through the low halves of the registers and 4, 5, 6, 7 through the high
// ones, so the packed result comes out in order. Reads up to sixteen pixels past the last pair.
[[gnu::target("avx2")]] int scaleRowAvx2(const std::uint32_t* mixed, int origin, const std::int32_t* first,
                                         const std::uint16_t* weight, const std::uint16_t* pairWeights, int count,
                                         std::uint32_t* out, std::uint32_t& alphas) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i bothHalves = _mm256_set1_epi32(0x00010001);
    __m256i alphaAnd = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const std::int32_t* at = first + x;
        if (at[7] - at[0] <= 15) {
            const std::uint32_t* from = mixed + (at[0] - origin);
            const __m256i offsets = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                                                     _mm256_set1_epi32(at[0]));
            __m256i left = _mm256_permutevar8x32_epi32(eightPixels(from), offsets);
            __m256i right = _mm256_permutevar8x32_epi32(eightPixels(from + 1), offsets);
            if (at[7] - at[0] > 7) {
                // Pairs from the next eight pixels too: the shuffle reads the offset's low three
                // bits, so the same offsets pick them from the second loads.
                const __m256i farther = _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7));
                left = _mm256_blendv_epi8(left, _mm256_permutevar8x32_epi32(eightPixels(from + 8), offsets), farther);
                right = _mm256_blendv_epi8(right, _mm256_permutevar8x32_epi32(eightPixels(from + 9), offsets), farther);
            }
            // Each pixel's weight in both halves of its 32 bits, then paired as the pixels are.
            const __m256i weights = _mm256_mullo_epi32(
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + x))), bothHalves);
            const __m256i lowWeight = _mm256_unpacklo_epi32(weights, weights);
            const __m256i highWeight = _mm256_unpackhi_epi32(weights, weights);
            const __m256i low = _mm256_srli_epi16(
                _mm256_add_epi16(
                    _mm256_mullo_epi16(_mm256_unpacklo_epi8(left, zero), _mm256_sub_epi16(full, lowWeight)),
                    _mm256_mullo_epi16(_mm256_unpacklo_epi8(right, zero), lowWeight)),
                8);
            const __m256i high = _mm256_srli_epi16(
                _mm256_add_epi16(
                    _mm256_mullo_epi16(_mm256_unpackhi_epi8(left, zero), _mm256_sub_epi16(full, highWeight)),
                    _mm256_mullo_epi16(_mm256_unpackhi_epi8(right, zero), highWeight)),
                8);
            const __m256i pixels = _mm256_packus_epi16(low, high);
            alphaAnd = _mm256_and_si256(alphaAnd, pixels);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
            continue;
        }
        const std::uint16_t* w = pairWeights + 8 * std::size_t(x);
        const __m256i p0145 = pixelPairsAvx2(mixed - origin, at[0], at[1], at[4], at[5]);
        const __m256i p2367 = pixelPairsAvx2(mixed - origin, at[2], at[3], at[6], at[7]);
        const __m256i a = _mm256_mullo_epi16(_mm256_unpacklo_epi8(p0145, zero), pairWeightsAvx2(w, 0, 4));
        const __m256i b = _mm256_mullo_epi16(_mm256_unpackhi_epi8(p0145, zero), pairWeightsAvx2(w, 1, 5));
        const __m256i c = _mm256_mullo_epi16(_mm256_unpacklo_epi8(p2367, zero), pairWeightsAvx2(w, 2, 6));
        const __m256i d = _mm256_mullo_epi16(_mm256_unpackhi_epi8(p2367, zero), pairWeightsAvx2(w, 3, 7));
        const __m256i first2 =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b)), 8);
        const __m256i last2 =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(c, d), _mm256_unpackhi_epi64(c, d)), 8);
        const __m256i pixels = _mm256_packus_epi16(first2, last2);
        alphaAnd = _mm256_and_si256(alphaAnd, pixels);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
    }
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), alphaAnd);
    for (const std::uint32_t lane : lanes) alphas &= lane;
    return x;
}
#endif

// Two source rows mixed by `t` over source columns [first, first + count), columns outside the
// picture taking its edge's.
void mixSourceRows(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t t, int first, int count,
                   int width, std::uint32_t* out) {
    int k = 0;
    const auto edge = [&](int column) {
        const int c = std::clamp(column, 0, width - 1);
        return mixChannels(top[c], bottom[c], t);
    };
    while (k < count && first + k < 0) {
        out[k] = edge(first + k);
        ++k;
    }
    const int inside = std::min(count, width - first);
#if defined(KC_CARD_LAYER_AVX2)
    if (hasAvx2() && k < inside) k += mixRowsAvx2(top + first + k, bottom + first + k, t, inside - k, out + k);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(short(t));
    const __m128i inverse = _mm_set1_epi16(short(256 - t));
    for (; k + 4 <= inside; k += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + first + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + first + k));
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), inverse),
                                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), weight)),
                                           8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), inverse),
                                                          _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), weight)),
                                            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(low, high));
    }
#endif
    for (; k < inside; ++k) out[k] = mixChannels(top[first + k], bottom[first + k], t);
    for (; k < count; ++k) out[k] = edge(first + k);
}

// Canvas pixels from the mixed rows: pixel x from the pair at `first[x]` − `origin`, the second
// at weight[x]. Returns the AND of their alphas.
std::uint32_t scaleMixedRow(const std::uint32_t* mixed, int origin, const std::int32_t* first,
                            const std::uint16_t* weight, const std::uint16_t* pairWeights, int count,
                            std::uint32_t* out) {
    int x = 0;
    std::uint32_t alphas = 0xff000000u;
#if defined(KC_CARD_LAYER_AVX2)
    if (hasAvx2()) x = scaleRowAvx2(mixed, origin, first, weight, pairWeights, count, out, alphas);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i alphaAnd = _mm_set1_epi32(-1);
    for (; x + 4 <= count; x += 4) {
        const auto pair = [&](int i) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + (first[x + i] - origin)));
        };
        const auto weights = [&](int i) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + 8 * std::size_t(x + i)));
        };
        const __m128i p01 = _mm_unpacklo_epi64(pair(0), pair(1));
        const __m128i p23 = _mm_unpacklo_epi64(pair(2), pair(3));
        const __m128i a = _mm_mullo_epi16(_mm_unpacklo_epi8(p01, zero), weights(0));
        const __m128i b = _mm_mullo_epi16(_mm_unpackhi_epi8(p01, zero), weights(1));
        const __m128i c = _mm_mullo_epi16(_mm_unpacklo_epi8(p23, zero), weights(2));
        const __m128i d = _mm_mullo_epi16(_mm_unpackhi_epi8(p23, zero), weights(3));
        const __m128i first2 = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
        const __m128i last2 = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(c, d), _mm_unpackhi_epi64(c, d)), 8);
        const __m128i pixels = _mm_packus_epi16(first2, last2);
        alphaAnd = _mm_and_si128(alphaAnd, pixels);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
    }
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), alphaAnd);
    alphas &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#else
    (void)pairWeights;
#endif
    for (; x < count; ++x) {
        const std::uint32_t* pair = mixed + (first[x] - origin);
        out[x] = mixChannels(pair[0], pair[1], weight[x]);
        alphas &= out[x];
    }
    return alphas & 0xff000000u;
}

#if defined(KC_CARD_LAYER_AVX2)
// averageTwoRows over whole blocks of eight pixels; the pixels done.
[[gnu::target("avx2")]] int averageTwoRowsAvx2(std::uint32_t* a, const std::uint32_t* b, int count) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + x), _mm256_avg_epu8(p, q));
    }
    return x;
}
#endif

// Rows `a` and `b` into `a`: their per-channel mean, rounded up.
void averageTwoRows(std::uint32_t* a, const std::uint32_t* b, int count) {
    int x = 0;
#if defined(KC_CARD_LAYER_AVX2)
    if (hasAvx2()) x = averageTwoRowsAvx2(a, b, count);
#endif
#if defined(__SSE2__)
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + x), _mm_avg_epu8(p, q));
    }
#endif
    for (; x < count; ++x) {
        // (p + q + 1) / 2 per byte, without carries between them.
        a[x] = (a[x] | b[x]) - (((a[x] ^ b[x]) >> 1) & 0x7f7f7f7fu);
    }
}

// Rows `a`, `b` and `c` into `a`: their per-channel mean, rounded.
void averageThreeRows(std::uint32_t* a, const std::uint32_t* b, const std::uint32_t* c, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i third = _mm_set1_epi16(21846);  // 65536 / 3, rounded up
    const __m128i one = _mm_set1_epi16(1);
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
        const __m128i low = _mm_add_epi16(
            _mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero)),
            _mm_add_epi16(_mm_unpacklo_epi8(r, zero), one));
        const __m128i high = _mm_add_epi16(
            _mm_add_epi16(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero)),
            _mm_add_epi16(_mm_unpackhi_epi8(r, zero), one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + x),
                         _mm_packus_epi16(_mm_mulhi_epu16(low, third), _mm_mulhi_epu16(high, third)));
    }
#endif
    for (; x < count; ++x) {
        std::uint32_t mean = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t sum =
                ((a[x] >> shift) & 0xff) + ((b[x] >> shift) & 0xff) + ((c[x] >> shift) & 0xff) + 1;
            mean |= ((sum * 21846) >> 16) << shift;
        }
        a[x] = mean;
    }
}

}  // namespace

StudioCardScreenLayer::AxisMap StudioCardScreenLayer::axisMap(int from, int to, double origin, double length,
                                                              int sourceSize) {
    AxisMap map;
    const auto count = std::size_t(std::max(0, to - from));
    map.first.resize(count);
    map.weight.resize(count);
    const double scale = double(sourceSize) / length;
    constexpr double kFar = 1099511627776.0;  // 2^40: far outside any picture, still exact
    for (std::size_t i = 0; i < count; ++i) {
        const double at = std::clamp((double(from + int(i)) + 0.5 - origin) * scale * 65536.0, -kFar, kFar);
        const std::int64_t fixed = std::int64_t(at) - 32768;
        const std::int64_t pixel = fixed >> 16;
        map.first[i] = std::int32_t(std::clamp<std::int64_t>(pixel, -1, sourceSize - 1));
        map.weight[i] = std::uint16_t((fixed & 0xffff) >> 8);
    }
    return map;
}

StudioCardScreenLayer::AxisMap StudioCardScreenLayer::shiftMap(int from, int to, int origin, int sourceSize) {
    AxisMap map;
    const auto count = std::size_t(std::max(0, to - from));
    map.first.resize(count);
    map.weight.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        map.first[i] = std::clamp(from + int(i) - origin, -1, sourceSize - 1);
    return map;
}

StudioCardScreenLayer::StudioCardScreenLayer(QSize canvas, const QRectF& card, double cornerRadius)
    : m_canvas(canvas), m_card(card), m_cornerRadius(cornerRadius) {
    m_box = card.toAlignedRect().intersected(QRect(QPoint(0, 0), canvas));
    if (m_box.isEmpty()) {
        m_box = QRect();
        return;
    }
    m_drawnWhenKept = m_box.adjusted(-kKeptBackdropMargin, -kKeptBackdropMargin, kKeptBackdropMargin,
                                     kKeptBackdropMargin)
                          .intersected(QRect(QPoint(0, 0), canvas));
    // The card's coverage as the painter's antialiased clip has it.
    QImage mask(m_box.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull()) {
        m_box = QRect();
        return;
    }
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.translate(-m_box.topLeft());
        QPainterPath path = roundedRectPath(card, cornerRadius);
        QPainterPath plain;
        plain.addRect(card);
        if (path == plain) {
            // A plain rectangle clips along whole pixels, its sides rounded to the nearest.
            const int x = qRound(card.x());
            const int y = qRound(card.y());
            painter.fillRect(QRect(x, y, qRound(card.x() + card.width()) - x, qRound(card.y() + card.height()) - y),
                             Qt::white);
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            path.setFillRule(Qt::WindingFill);
            painter.fillPath(path, Qt::white);
        }
    }
    const int width = m_box.width();
    m_coverage.resize(std::size_t(width) * std::size_t(m_box.height()));
    m_rows.resize(std::size_t(m_box.height()));
    for (int y = 0; y < m_box.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        std::uint8_t* coverage = m_coverage.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) coverage[x] = std::uint8_t(qAlpha(pixels[x]));
        RowSpan& row = m_rows[std::size_t(y)];
        int begin = 0;
        while (begin < width && coverage[begin] == 0) ++begin;
        int end = width;
        while (end > begin && coverage[end - 1] == 0) --end;
        int fullBegin = begin;
        while (fullBegin < end && coverage[fullBegin] != 255) ++fullBegin;
        int fullEnd = end;
        while (fullEnd > fullBegin && coverage[fullEnd - 1] != 255) --fullEnd;
        // The card is convex: its whole pixels are one run. Anything else is drawn pixel by pixel.
        if (std::any_of(coverage + fullBegin, coverage + fullEnd, [](std::uint8_t c) { return c != 255; }))
            fullEnd = fullBegin;
        row = {begin + m_box.left(), end + m_box.left(), fullBegin + m_box.left(), fullEnd + m_box.left()};
    }
}

bool StudioCardScreenLayer::isFor(QSize canvas, const QRectF& card, double cornerRadius) const {
    // Exact comparisons: QRectF's == is fuzzy.
    return canvas == m_canvas && card.x() == m_card.x() && card.y() == m_card.y() && card.width() == m_card.width() &&
           card.height() == m_card.height() && cornerRadius == m_cornerRadius;
}

void StudioCardScreenLayer::place(const QImage& source, std::span<const QRectF> samples) {
    m_placements.resize(samples.size());
    const int left = m_box.left();
    const int top = m_box.top();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Placement& p = m_placements[i];
        const QRectF& r = samples[i];
        if (r.width() == source.width() && r.height() == source.height()) {
            // At its own size the painter copies the picture to the nearest whole pixel, unsmoothed.
            const int x = qRound(r.x());
            const int y = qRound(r.y());
            p.rect = QRectF(x, y, qRound(r.x() + r.width()) - x, qRound(r.y() + r.height()) - y);
            p.columns = shiftMap(left, left + m_box.width(), x, source.width());
            p.rows = shiftMap(top, top + m_box.height(), y, source.height());
        } else {
            p.rect = r;
            p.columns = axisMap(left, left + m_box.width(), r.x(), r.width(), source.width());
            p.rows = axisMap(top, top + m_box.height(), r.y(), r.height(), source.height());
        }
        const QRectF& placed = p.rect;
        p.pairWeights.resize(p.columns.weight.size() * 8);
        for (std::size_t x = 0; x < p.columns.weight.size(); ++x) {
            const std::uint16_t w = p.columns.weight[x];
            std::fill_n(p.pairWeights.data() + 8 * x, 4, std::uint16_t(256 - w));
            std::fill_n(p.pairWeights.data() + 8 * x + 4, 4, w);
        }
        const double rightEdge = placed.x() + placed.width();
        p.fullLeft = int(std::clamp(std::ceil(placed.x()), double(left), double(left + m_box.width())));
        p.fullRight = int(std::clamp(std::floor(rightEdge), double(p.fullLeft), double(left + m_box.width())));
    }
}

void StudioCardScreenLayer::composeSpan(const QImage& source, const std::uint32_t* backdrop, std::uint32_t* out,
                                        int y, int from, int to, std::size_t count) const {
    const int sw = source.width();
    const int sh = source.height();
    // Columns no sample reaches show the backdrop alone.
    double rowShares[kMaximumSamples] = {};
    int reachedFrom = to;
    int reachedTo = from;
    for (std::size_t i = 0; i < count; ++i) {
        const QRectF& rect = m_placements[i].rect;
        rowShares[i] = coveredShare(y, rect.top(), rect.bottom());
        if (rowShares[i] <= 0) continue;
        reachedFrom = std::min(reachedFrom, int(std::floor(std::max(rect.left(), double(from)))));
        reachedTo = std::max(reachedTo, int(std::ceil(std::min(rect.right(), double(to)))));
    }
    reachedFrom = std::clamp(reachedFrom, from, to);
    reachedTo = std::clamp(reachedTo, reachedFrom, to);
    copyBackdropRow(backdrop, out, from, reachedFrom);
    copyBackdropRow(backdrop, out, reachedTo, to);
    const std::uint8_t* coverage = m_coverage.data() + std::size_t(y - m_box.top()) * std::size_t(m_box.width());
    for (int x = reachedFrom; x < reachedTo; ++x) {
        double mix[4];
        const std::uint32_t under = backdrop ? backdrop[x] : kOpaqueBlack;
        for (int c = 0; c < 4; ++c) mix[c] = double((under >> (8 * c)) & 0xff);
        const double mask = coverage[x - m_box.left()] / 255.0;
        for (std::size_t i = 0; i < count && mask > 0; ++i) {
            const Placement& p = m_placements[i];
            const double share = mask * coveredShare(x, p.rect.left(), p.rect.right()) * rowShares[i];
            if (share <= 0) continue;
            const auto column = std::size_t(x - m_box.left());
            const auto row = std::size_t(y - m_box.top());
            const int x1 = p.columns.first[column];
            const int y1 = p.rows.first[row];
            const auto* upper = reinterpret_cast<const std::uint32_t*>(source.constScanLine(std::clamp(y1, 0, sh - 1)));
            const auto* lower =
                reinterpret_cast<const std::uint32_t*>(source.constScanLine(std::clamp(y1 + 1, 0, sh - 1)));
            const int left = std::clamp(x1, 0, sw - 1);
            const int right = std::clamp(x1 + 1, 0, sw - 1);
            const std::uint32_t t = p.rows.weight[row];
            const std::uint32_t picture = mixChannels(mixChannels(upper[left], lower[left], t),
                                                      mixChannels(upper[right], lower[right], t),
                                                      p.columns.weight[column]);
            // Sample i (from 1) at opacity share / i over what is there.
            const double k = share / double(i + 1);
            const double keep = 1.0 - double(picture >> 24) * k / 255.0;
            for (int c = 0; c < 4; ++c) mix[c] = double((picture >> (8 * c)) & 0xff) * k + mix[c] * keep;
        }
        std::uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) pixel |= std::uint32_t(std::clamp(mix[c] + 0.5, 0.0, 255.0)) << (8 * c);
        out[x] = pixel;
    }
}

bool StudioCardScreenLayer::scaleSpan(const QImage& source, std::uint32_t* out, int y, int from, int to,
                                      std::size_t count) {
    const int n = to - from;
    const auto row = std::size_t(y - m_box.top());
    const auto column = std::size_t(from - m_box.left());
    if (m_scaled.size() < 2 * std::size_t(n)) m_scaled.resize(2 * std::size_t(n));
    std::uint32_t alphas = 0xff000000u;
    for (std::size_t i = 0; i < count; ++i) {
        const Placement& p = m_placements[i];
        const int first = p.columns.first[column];
        const int last = p.columns.first[column + std::size_t(n) - 1] + 1;
        const auto span = std::size_t(last - first + 1);
        if (m_between.size() < span + 20) m_between.resize(span + 20);
        const int y1 = p.rows.first[row];
        const int sh = source.height();
        mixSourceRows(reinterpret_cast<const std::uint32_t*>(source.constScanLine(std::clamp(y1, 0, sh - 1))),
                      reinterpret_cast<const std::uint32_t*>(source.constScanLine(std::clamp(y1 + 1, 0, sh - 1))),
                      p.rows.weight[row], first, int(span), source.width(), m_between.data());
        std::uint32_t* into = i == 0 ? out + from : m_scaled.data() + (i - 1) * std::size_t(n);
        alphas &= scaleMixedRow(m_between.data(), first, p.columns.first.data() + column,
                                p.columns.weight.data() + column, p.pairWeights.data() + 8 * column, n, into);
    }
    if (alphas != 0xff000000u) return false;
    if (count == 2) averageTwoRows(out + from, m_scaled.data(), n);
    if (count == 3) averageThreeRows(out + from, m_scaled.data(), m_scaled.data() + n, n);
    return true;
}

bool StudioCardScreenLayer::draw(const QImage& backdrop, const QImage& source, std::span<const QRectF> samples,
                                 QImage& destination, bool backdropKept) {
    if (samples.empty() || samples.size() > kMaximumSamples) return false;
    if (!std::all_of(samples.begin(), samples.end(), isFiniteSample)) return false;
    if (destination.size() != m_canvas || destination.format() != QImage::Format_ARGB32_Premultiplied) return false;
    if (!isUsableBackdrop(backdrop, m_canvas)) return false;
    if (source.isNull() ||
        (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32_Premultiplied)) {
        return false;
    }
    if (!m_box.isEmpty()) place(source, samples);
    // Over a kept backdrop only the rows and columns near the card are drawn; a card wholly
    // off the canvas leaves nothing to draw.
    if (backdropKept && m_box.isEmpty()) return true;
    const QRect drawn = backdropKept ? m_drawnWhenKept : QRect(QPoint(0, 0), m_canvas);
    const int left = drawn.left();
    const int right = drawn.right() + 1;
    uchar* const bits = destination.bits();
    const qsizetype stride = destination.bytesPerLine();
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        const auto* under =
            backdrop.isNull() ? nullptr : reinterpret_cast<const std::uint32_t*>(backdrop.constScanLine(y));
        const RowSpan* span = y >= m_box.top() && y <= m_box.bottom() ? &m_rows[std::size_t(y - m_box.top())] : nullptr;
        if (!span || span->begin >= span->end) {
            copyBackdropRow(under, out, left, right);
            continue;
        }
        const RowSpan& row = *span;
        copyBackdropRow(under, out, left, row.begin);
        copyBackdropRow(under, out, row.end, right);
        // The run every sample covers wholly, inside the card's whole pixels.
        int from = row.fullBegin;
        int to = row.fullEnd;
        for (const Placement& p : m_placements) {
            if (coveredShare(y, p.rect.top(), p.rect.bottom()) < 1.0) to = from;
            from = std::max(from, p.fullLeft);
            to = std::min(to, p.fullRight);
        }
        if (from >= to) {
            composeSpan(source, under, out, y, row.begin, row.end, samples.size());
            continue;
        }
        composeSpan(source, under, out, y, row.begin, from, samples.size());
        if (!scaleSpan(source, out, y, from, to, samples.size()))
            composeSpan(source, under, out, y, from, to, samples.size());
        composeSpan(source, under, out, y, to, row.end, samples.size());
    }
    return true;
}

}  // namespace studio::render
