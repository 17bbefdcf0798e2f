#include "foundation/Numbers.h"

#include <cmath>
#include <limits>

namespace foundation {

std::int64_t roundedWhole(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    // 2^63 is the first double beyond the range; every double below it converts exactly.
    constexpr double kLimit = 9223372036854775808.0;
    if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

}  // namespace foundation
