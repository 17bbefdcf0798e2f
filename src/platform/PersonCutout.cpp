#include "platform/PersonCutout.h"

#include <algorithm>

namespace platform {

PersonCutoutRadii personCutoutRadii(double shorterSide) {
    return {.erosionRadius = std::max(0.0022 * shorterSide, 0.6),
            .blurSigma = std::max(0.0028 * shorterSide, 0.6),
            .sharpenRadius = std::max(0.0018 * shorterSide, 1.0)};
}

}  // namespace platform
