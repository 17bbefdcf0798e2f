#include "studio/inspector/StudioInspectorTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Numbers.h"

namespace studio {

std::string signedPercentText(double fraction) {
    const std::int64_t whole =
        std::isfinite(fraction) ? foundation::roundedWhole(fraction * 100) : 0;
    return (whole >= 1 ? "+" : "") + std::to_string(whole) + "%";
}

std::string degreesText(double degrees) {
    const std::int64_t whole = std::isfinite(degrees) ? foundation::roundedWhole(degrees) : 0;
    return std::to_string(whole) + "\u00B0";
}

std::string factorText(double factor) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::isfinite(factor) ? factor : 0.0);
    return std::string(text) + "\u00D7";
}

}  // namespace studio
