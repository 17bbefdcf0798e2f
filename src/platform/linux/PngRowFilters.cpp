// The row filters run over every byte of a capture five times (once for each filter, to pick
// the best), so they work on 16 bytes at once where SSE2 is there. Each filter reads the row
// and the row above as they are, never its own output, so every byte is independent.
#include "platform/linux/PngRowFilters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace platform::png {

namespace {

using uchar = unsigned char;

uchar paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<uchar>(a);
    }
    return static_cast<uchar>(pb <= pc ? b : c);
}

// Byte i of the filtered row, one at a time (the first `bpp` bytes have no left neighbour).
uchar filteredByte(FilterType type, const uchar* row, const uchar* above, std::size_t i,
                   std::size_t bpp) {
    const int left = i >= bpp ? row[i - bpp] : 0;
    const int upperLeft = i >= bpp ? above[i - bpp] : 0;
    switch (type) {
    case kNone:
        return row[i];
    case kSub:
        return static_cast<uchar>(row[i] - left);
    case kUp:
        return static_cast<uchar>(row[i] - above[i]);
    case kAverage:
        return static_cast<uchar>(row[i] - (left + above[i]) / 2);
    case kPaeth:
        return static_cast<uchar>(row[i] - paethPredictor(left, above[i], upperLeft));
    }
    return row[i];
}

std::uint64_t magnitude(uchar byte) {
    const int value = static_cast<signed char>(byte);
    return static_cast<std::uint64_t>(value < 0 ? -value : value);
}

#if defined(__SSE2__) && defined(__x86_64__)

// The sum of |signed byte| of 16 bytes, added into two 64-bit lanes.
__m128i addMagnitudes(__m128i sums, __m128i bytes) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i magnitudes = _mm_min_epu8(bytes, _mm_sub_epi8(zero, bytes));
    return _mm_add_epi64(sums, _mm_sad_epu8(magnitudes, zero));
}

__m128i load(const uchar* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// The Paeth predictor of 8 pixels' bytes widened to 16 bits.
__m128i paethOf(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const auto absolute = [&](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(zero, x)); };
    const __m128i bc = _mm_sub_epi16(b, c);  // p - a
    const __m128i ac = _mm_sub_epi16(a, c);  // p - b
    const __m128i pa = absolute(bc);
    const __m128i pb = absolute(ac);
    const __m128i pc = absolute(_mm_add_epi16(bc, ac));
    // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

// 16 filtered bytes from byte i on (i >= bpp).
__m128i filtered16(FilterType type, const uchar* row, const uchar* above, std::size_t i,
                   std::size_t bpp) {
    const __m128i x = load(row + i);
    switch (type) {
    case kNone:
        return x;
    case kSub:
        return _mm_sub_epi8(x, load(row + i - bpp));
    case kUp:
        return _mm_sub_epi8(x, load(above + i));
    case kAverage: {
        const __m128i a = load(row + i - bpp);
        const __m128i b = load(above + i);
        // _mm_avg_epu8 rounds up; the format's average rounds down.
        const __m128i rounded = _mm_avg_epu8(a, b);
        const __m128i floor =
            _mm_sub_epi8(rounded, _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
        return _mm_sub_epi8(x, floor);
    }
    case kPaeth: {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = load(row + i - bpp);
        const __m128i b = load(above + i);
        const __m128i c = load(above + i - bpp);
        const __m128i low = paethOf(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                                    _mm_unpacklo_epi8(c, zero));
        const __m128i high = paethOf(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                                     _mm_unpackhi_epi8(c, zero));
        return _mm_sub_epi8(x, _mm_packus_epi16(low, high));
    }
    }
    return x;
}

#endif

}  // namespace

std::uint64_t filterRow(FilterType type, const uchar* row, const uchar* above,
                        std::size_t length, std::size_t bpp, uchar* out) {
    std::uint64_t sum = 0;
    std::size_t i = 0;
    const std::size_t head = std::min(bpp, length);
    for (; i < head; ++i) {
        out[i] = filteredByte(type, row, above, i, bpp);
        sum += magnitude(out[i]);
    }
#if defined(__SSE2__) && defined(__x86_64__)
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = filtered16(type, row, above, i, bpp);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
        sums = addMagnitudes(sums, bytes);
    }
    sum += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    for (; i < length; ++i) {
        out[i] = filteredByte(type, row, above, i, bpp);
        sum += magnitude(out[i]);
    }
    return sum;
}

}  // namespace platform::png
