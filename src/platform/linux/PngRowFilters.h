#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::png {

// The five row filters of the PNG format, by their type byte.
enum FilterType : unsigned char { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Filters the `length` bytes of `row` against `above` (the row before it; zeros for the first
// row) into `out`, without the type byte, `bpp` bytes a pixel (1 to 8). Returns the sum of the
// filtered bytes read as signed numbers, without their signs: the smaller, the better zlib
// tends to do with the row, which is how a filter is picked for it.
std::uint64_t filterRow(FilterType type, const unsigned char* row, const unsigned char* above,
                        std::size_t length, std::size_t bpp, unsigned char* out);

}  // namespace platform::png
