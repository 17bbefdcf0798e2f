#pragma once

#include <cstdint>

namespace foundation {

// The whole number nearest to `value`, halves away from zero. Safe for any input: a value that
// is not a number gives 0, one beyond the range of a 64-bit integer gives the nearest end.
std::int64_t roundedWhole(double value);

}  // namespace foundation
