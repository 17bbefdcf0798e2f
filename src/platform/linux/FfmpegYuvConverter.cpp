#include "platform/linux/FfmpegYuvConverter.h"

#include <algorithm>
#include <cstdint>

#include <immintrin.h>
#include <sched.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace platform {

namespace {

constexpr int kShift = 15;  // coefficients in 1/32768
constexpr int kMostBands = 4;
constexpr int kBandedRows = 720;

// Rows of Y, U and V from red, green and blue, scaled to the limited range.
struct Coefficients {
    int yr, yg, yb, ur, ug, ub, vr, vg, vb;
};
constexpr Coefficients kBt601{8414, 16520, 3208, -4857, -9535, 14392, 14392, -12052, -2340};
constexpr Coefficients kBt709{5983, 20127, 2032, -3298, -11094, 14392, 14392, -13073, -1319};

constexpr int kLumaBias = (16 << kShift) + (1 << (kShift - 1));
// Chroma comes from sums of four pixels: two more bits of scale.
constexpr int kChromaBias = (128 << (kShift + 2)) + (1 << (kShift + 1));

// Two picture rows into two luma rows and one row of each chroma plane, from pixel `from` on
// (even). Plain loops: the tail of a row, and the whole row on processors without AVX2.
void rowPairFrom(int from, const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* yTop,
                 std::uint8_t* yBottom, std::uint8_t* u, std::uint8_t* v, int width, const Coefficients& k)
{
    for (int x = from; x < width; ++x) {
        const std::uint8_t* p = top + 4 * x;
        yTop[x] = std::uint8_t((k.yr * p[2] + k.yg * p[1] + k.yb * p[0] + kLumaBias) >> kShift);
    }
    for (int x = from; x < width; ++x) {
        const std::uint8_t* p = bottom + 4 * x;
        yBottom[x] = std::uint8_t((k.yr * p[2] + k.yg * p[1] + k.yb * p[0] + kLumaBias) >> kShift);
    }
    for (int x = from / 2; x < width / 2; ++x) {
        const std::uint8_t* a = top + 8 * x;
        const std::uint8_t* b = bottom + 8 * x;
        const int blue = a[0] + a[4] + b[0] + b[4];
        const int green = a[1] + a[5] + b[1] + b[5];
        const int red = a[2] + a[6] + b[2] + b[6];
        u[x] = std::uint8_t((k.ur * red + k.ug * green + k.ub * blue + kChromaBias) >> (kShift + 2));
        v[x] = std::uint8_t((k.vr * red + k.vg * green + k.vb * blue + kChromaBias) >> (kShift + 2));
    }
}

[[gnu::target("avx2"), gnu::always_inline]] inline
__m256i pixelWeights(int blue, int green, int red)
{
    const auto b = short(blue), g = short(green), r = short(red);
    return _mm256_set_epi16(0, r, g, b, 0, r, g, b, 0, r, g, b, 0, r, g, b);
}

// Eight pixels' weighted sums, in order, from their two widened halves.
[[gnu::target("avx2"), gnu::always_inline]] inline
__m256i weightedSums(__m256i low, __m256i high, __m256i weights)
{
    return _mm256_hadd_epi32(_mm256_madd_epi16(low, weights), _mm256_madd_epi16(high, weights));
}

// Sixteen 32-bit values of 0…255 into 16 bytes, in order.
[[gnu::target("avx2"), gnu::always_inline]] inline
__m128i narrowed(__m256i first, __m256i second)
{
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

[[gnu::target("avx2"), gnu::always_inline]] inline
__m256i eightLumas(__m256i pixels, __m256i weights)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sums = weightedSums(_mm256_unpacklo_epi8(pixels, zero), _mm256_unpackhi_epi8(pixels, zero), weights);
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(kLumaBias)), kShift);
}

[[gnu::target("avx2"), gnu::always_inline]] inline
void sixteenLumas(const std::uint8_t* row, std::uint8_t* out, __m256i weights)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), narrowed(eightLumas(a, weights), eightLumas(b, weights)));
}

// Eight pixels of two rows: the sums of their four 2×2 squares, in order, as 16-bit BGRA.
[[gnu::target("avx2"), gnu::always_inline]] inline
__m256i squareSums(const std::uint8_t* upper, const std::uint8_t* lower)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
    const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    return _mm256_unpacklo_epi64(_mm256_add_epi16(low, _mm256_srli_si256(low, 8)),
                                 _mm256_add_epi16(high, _mm256_srli_si256(high, 8)));
}

[[gnu::target("avx2"), gnu::always_inline]] inline
__m256i eightChromas(__m256i first, __m256i second, __m256i weights)
{
    const __m256i sums = _mm256_permutevar8x32_epi32(weightedSums(first, second, weights),
                                                     _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(kChromaBias)), kShift + 2);
}


// The same sums as rowPairFrom, 16 pixels at a time: pixels widened to 16 bits, multiplied
// pairwise (blue, green) and (red, alpha × 0) into 32 bits, so every result is bit for bit
// the plain loop's.
[[gnu::target("avx2")]] void rowPairAvx2(const std::uint8_t* top, const std::uint8_t* bottom,
                                                 std::uint8_t* yTop, std::uint8_t* yBottom, std::uint8_t* u,
                                                 std::uint8_t* v, int width, const Coefficients& k)
{
    const __m256i yWeights = pixelWeights(k.yb, k.yg, k.yr);
    const __m256i uWeights = pixelWeights(k.ub, k.ug, k.ur);
    const __m256i vWeights = pixelWeights(k.vb, k.vg, k.vr);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const std::uint8_t* t = top + 4 * x;
        const std::uint8_t* b = bottom + 4 * x;
        sixteenLumas(t, yTop + x, yWeights);
        sixteenLumas(b, yBottom + x, yWeights);
        const __m256i first = squareSums(t, b);
        const __m256i second = squareSums(t + 32, b + 32);
        const __m128i both = narrowed(eightChromas(first, second, uWeights), eightChromas(first, second, vWeights));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), both);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), _mm_srli_si128(both, 8));
    }
    rowPairFrom(x, top, bottom, yTop, yBottom, u, v, width, k);
}

void rowPair(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* yTop, std::uint8_t* yBottom,
             std::uint8_t* u, std::uint8_t* v, int width, const Coefficients& k)
{
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2) return rowPairAvx2(top, bottom, yTop, yBottom, u, v, width, k);
    rowPairFrom(0, top, bottom, yTop, yBottom, u, v, width, k);
}

}  // namespace

FfmpegYuvConverter::FfmpegYuvConverter(Matrix matrix, int bands) : m_matrix(matrix), m_bands(std::max(1, bands))
{
    for (int band = 1; band < m_bands; ++band) m_helpers.emplace_back([this, band] { helperLoop(band); });
}

FfmpegYuvConverter::~FfmpegYuvConverter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& helper : m_helpers) helper.join();
}

int FfmpegYuvConverter::bandsFor(int rows)
{
    if (rows < kBandedRows) return 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cores, 1, kMostBands);
}

void FfmpegYuvConverter::convert(const unsigned char* bgra, int stride, AVFrame& frame)
{
    convert(bgra, stride, frame, {0, 0, frame.width, frame.height});
}

void FfmpegYuvConverter::convert(const unsigned char* bgra, int stride, AVFrame& frame, Area area)
{
    const int left = std::max(0, area.left) & ~1;
    const int top = std::max(0, area.top) & ~1;
    const int right = std::min(frame.width & ~1, (area.right + 1) & ~1);
    const int bottom = std::min(frame.height & ~1, (area.bottom + 1) & ~1);
    if (right <= left || bottom <= top) return;
    const int pairs = (bottom - top) / 2;
    const int bands = std::min(m_bands, std::max(1, pairs));
    const auto rowsOf = [&](int band) { return top + 2 * (pairs * band / bands); };
    if (bands == 1) {
        convertRows(bgra, stride, frame, top, bottom, left, right);
        return;
    }
    const std::function<void(int)> job = [&](int band) {
        if (band < bands) convertRows(bgra, stride, frame, rowsOf(band), rowsOf(band + 1), left, right);
    };
    {
        std::lock_guard lock(m_mutex);
        m_job = job;
        m_pending = int(m_helpers.size());
        ++m_generation;
    }
    m_wake.notify_all();
    job(0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_pending == 0; });
    m_job = nullptr;
}

void FfmpegYuvConverter::convertRows(const unsigned char* bgra, int stride, AVFrame& frame, int firstRow,
                                     int endRow, int left, int right) const
{
    const Coefficients& k = m_matrix == Matrix::bt709 ? kBt709 : kBt601;
    for (int row = firstRow; row + 1 < endRow; row += 2) {
        const std::uint8_t* top = bgra + std::ptrdiff_t(row) * stride + 4 * left;
        rowPair(top, top + stride, frame.data[0] + std::ptrdiff_t(row) * frame.linesize[0] + left,
                frame.data[0] + std::ptrdiff_t(row + 1) * frame.linesize[0] + left,
                frame.data[1] + std::ptrdiff_t(row / 2) * frame.linesize[1] + left / 2,
                frame.data[2] + std::ptrdiff_t(row / 2) * frame.linesize[2] + left / 2, right - left, k);
    }
}

void FfmpegYuvConverter::helperLoop(int band)
{
    unsigned seen = 0;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
        if (m_stopping) return;
        seen = m_generation;
        const std::function<void(int)> job = m_job;
        lock.unlock();
        job(band);
        lock.lock();
        if (--m_pending == 0) m_done.notify_one();
    }
}

}  // namespace platform
