#include "ui/ReadoutTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

std::string zoomAmountText(double amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", std::isfinite(amount) ? amount : 0.0);
    std::string text = buffer;
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
    return text + "\u00D7";
}

std::string clockTenthsText(double seconds) {
    const long long tenths = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * 10) : 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld.%lld", tenths / 600, tenths % 600 / 10,
                  tenths % 10);
    return buffer;
}

std::string clockText(double seconds) {
    constexpr double kLongest = 4611686018427387904.0;  // 2^62 seconds
    const long long s = std::isfinite(seconds) && seconds > 0 ? std::llround(std::min(seconds, kLongest)) : 0;
    char buffer[64];
    if (s < 3600) {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", s / 60, s % 60);
    } else {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    }
    return buffer;
}

std::string minutesSecondsText(double seconds) {
    // Past the largest whole number a label can show, the label shows that.
    constexpr double kLongest = 1e15;
    const double held = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongest) : (seconds > 0 ? kLongest : 0.0);
    const long long whole = std::llround(held);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", whole / 60, whole % 60);
    return buffer;
}

std::string paddedClockText(double seconds) {
    constexpr double kLongest = 1e15;
    const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(std::min(seconds, kLongest)) : 0;
    char buffer[64];
    if (s < 3600) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", s / 60, s % 60);
    } else {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
    }
    return buffer;
}

std::string transferPercentText(std::optional<double> fraction) {
    const double value = fraction.value_or(0);
    if (!(value > 0)) return "0%";
    return std::to_string(std::lround(std::min(value, 1.0) * 100)) + "%";
}

std::string uploadingText(std::optional<double> fraction) {
    return fraction ? "Uploading\u2026 " + transferPercentText(fraction) : "Uploading\u2026";
}

}  // namespace ui

