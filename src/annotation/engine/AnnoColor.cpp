#include "annotation/engine/AnnoColor.h"

#include <cstdint>
#include <limits>
#include <string>

namespace annotation {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a hexadecimal number the way a scanner does: leading white space is skipped, an
// optional "0x" prefix is taken, and reading stops at the first character that is no digit.
// A number too large for 64 bits reads as the largest one.
std::uint64_t scanHex(std::string_view text) {
    size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
        ++i;
    }
    if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) break;
        if (value >> 60) overflow = true;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

}  // namespace

double luminance(double red, double green, double blue) {
    return 0.299 * red + 0.587 * green + 0.114 * blue;
}

bool isLightColor(double red, double green, double blue) {
    return luminance(red, green, blue) > 0.68;
}

AnnoColor colorFromHex(std::string_view hex) {
    while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    while (!hex.empty() && hex.back() == '#') hex.remove_suffix(1);
    std::string expanded(hex);
    if (hex.size() == 3) {
        expanded = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    }
    const std::uint64_t value = scanHex(expanded);
    return {static_cast<double>((value >> 16) & 0xff) / 255,
            static_cast<double>((value >> 8) & 0xff) / 255, static_cast<double>(value & 0xff) / 255,
            1};
}

AnnoColor AnnoChromeColors::appearanceColor(const AnnoColor& light, const AnnoColor& dark,
                                            Appearance appearance) {
    return appearance == Appearance::dark ? dark : light;
}

AnnoColor AnnoChromeColors::accent(Appearance appearance) {
    return appearanceColor(colorFromHex("#3182ed"), colorFromHex("#3182ed"), appearance);
}

AnnoColor AnnoChromeColors::handleFill(Appearance appearance) {
    return appearanceColor(colorFromHex("#ffffff"), colorFromHex("#2a2a2c"), appearance);
}

AnnoColor AnnoChromeColors::marqueeFill(Appearance appearance) {
    return appearanceColor(colorFromHex("#1f8fff").withAlpha(0.24),
                           colorFromHex("#1f91ff").withAlpha(0.2), appearance);
}

}  // namespace annotation
