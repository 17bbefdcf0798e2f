#include "ui/widgets/EditorKitLogic.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include <QChar>
#include <QList>
#include <QString>

#include "foundation/Numbers.h"

namespace ui {

double editorPressScale(double requestedScale, bool pressed, bool reduceMotion) {
    if (!pressed || reduceMotion) return 1;
    if (!std::isfinite(requestedScale)) return 1;
    return std::max(requestedScale, 0.965);
}

double editorSurfaceShadowRadius(double requested) {
    if (!std::isfinite(requested)) return 6;
    return std::min(14.0, std::max(6.0, requested));
}

double progressRingFraction(double progress) {
    if (std::isnan(progress)) return 0.03;
    return std::max(std::min(progress, 1.0), 0.03);
}

bool headingRepeatsSection(bool asCard, const std::optional<std::string>& sectionTitle,
                           std::string_view title) {
    if (!asCard || !sectionTitle) return false;
    return title == *sectionTitle || title == *sectionTitle + "s";
}

std::optional<double> firstNumber(std::string_view text) {
    // The first run of decimal digits of any script is the number; only ASCII ones convert.
    const QList<uint> chars =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
    const auto isDigit = [&](qsizetype at) { return at < chars.size() && QChar::isDigit(chars[at]); };
    for (qsizetype start = 0; start < chars.size(); ++start) {
        qsizetype i = start;
        std::string number;
        bool ascii = true;
        const auto takeDigits = [&] {
            for (; isDigit(i); ++i) {
                ascii = ascii && chars[i] < 0x80;
                number += static_cast<char>(chars[i]);
            }
        };
        if (chars[i] == '-') {
            number += '-';
            ++i;
        }
        const qsizetype digitsStart = i;
        takeDigits();
        if (i == digitsStart) continue;
        if (i < chars.size() && (chars[i] == '.' || chars[i] == ',') && isDigit(i + 1)) {
            number += '.';
            ++i;
            takeDigits();
        }
        if (!ascii) return std::nullopt;
        double value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<double> parseClockText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view minutes = text.substr(0, colon);
    const std::string_view seconds = text.substr(colon + 1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!std::ranges::all_of(minutes, isDigit) || seconds.size() < 2 || !isDigit(seconds[0]) || !isDigit(seconds[1]))
        return std::nullopt;
    const auto whole = firstNumber(minutes);
    const auto rest = firstNumber(seconds);
    if (!whole || !rest || firstNumber(seconds.substr(0, 2)) != std::trunc(*rest) || *rest >= 60) return std::nullopt;
    return *whole * 60 + *rest;
}

std::string draftText(std::string_view shownText) {
    // A time read-out ("1:05") is typed back as a time: its first number alone would be minutes
    // read as seconds.
    if (parseClockText(shownText)) return std::string(shownText);
    const auto number = firstNumber(shownText);
    if (!number) return std::string(shownText);
    // Whole numbers a signed 64-bit integer holds read as that integer; larger ones fall through.
    if (*number == std::trunc(*number) && *number >= -0x1p63 && *number < 0x1p63) {
        return std::to_string(static_cast<long long>(*number));
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", *number);
    return buffer;
}

std::string percentText(double fraction) {
    return std::to_string(foundation::roundedWhole(fraction * 100)) + "%";
}

std::optional<std::string> sliderSymbolName(std::string_view title) {
    static const std::pair<std::string_view, std::string_view> kSymbols[] = {
        {"Padding", "square.dashed"},
        {"Corners", "app"},
        {"Rounded corners", "app"},
        {"Shadow", "shadow"},
        {"Blur", "drop.halffull"},
        {"Background blur", "drop.halffull"},
        {"Size", "arrow.up.left.and.arrow.down.right"},
        {"Spacing", "arrow.left.and.right"},
        {"Width", "arrow.left.and.right"},
        {"Roundness", "circle.dashed"},
        {"Depth", "plus.magnifyingglass"},
        {"Recording volume", "speaker.wave.2"},
        {"Voice", "speaker.wave.2"},
        {"Volume", "speaker.wave.2"},
        {"System sound", "macbook"},
        {"Grain", "circle.grid.3x3.fill"},
        {"Distance", "arrow.down.right"},
        {"Angle", "angle"},
        {"Softness", "aqi.medium"},
    };
    for (const auto& [name, symbol] : kSymbols)
        if (name == title) return std::string(symbol);
    return std::nullopt;
}

namespace {

double clampedFraction(double value, SliderRange range) {
    const double span = range.hi - range.lo;
    if (!(span > 0)) return 0;
    const double f = (value - range.lo) / span;
    if (!(f > 0)) return 0;
    return std::min(f, 1.0);
}

}  // namespace

std::string sliderDisplayText(double value, SliderRange range, const SliderFormatter& format) {
    if (format) return format(value);
    const double percent = std::round(clampedFraction(value, range) * 100);
    return std::to_string(static_cast<int>(percent)) + "%";
}

std::string sliderAccessibleValue(double value, SliderRange range, const SliderFormatter& format) {
    if (format) return format(value);
    const double percent = std::round(clampedFraction(value, range) * 100);
    return std::to_string(static_cast<int>(percent)) + " percent";
}

double sliderStepped(double value, SliderRange range, int direction) {
    const double step = (range.hi - range.lo) / 20;
    if (direction > 0) return std::min(value + step, range.hi);
    if (direction < 0) return std::max(value - step, range.lo);
    return value;
}

bool sliderIsAtDefault(double value, double defaultValue) {
    return std::fabs(value - defaultValue) < kSliderDefaultTolerance;
}

namespace {

// Half a unit of the last digit of the first number in `text` (0.05 for "0.2×", 0.5 for "30°").
double halfLastDigit(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    int decimals = 0;
    if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++decimals;
    }
    return 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

}  // namespace

std::optional<double> sliderTypedValue(std::string_view typed, SliderRange range,
                                       const SliderFormatter& format) {
    const auto t = firstNumber(typed);
    if (!t) return std::nullopt;
    double v = *t;
    const std::string t0 = sliderDisplayText(range.lo, range, format);
    const std::string t1 = sliderDisplayText(range.hi, range, format);
    // A read-out in minutes and seconds takes "m:ss", or a plain number of seconds.
    if (parseClockText(t0) && parseClockText(t1)) {
        v = parseClockText(typed).value_or(*t);
        return std::clamp(v, std::min(range.lo, range.hi), std::max(range.lo, range.hi));
    }
    const auto d0 = firstNumber(t0);
    const auto d1 = firstNumber(t1);
    // A display that shows the value itself (up to the rounding of its last digit, so "0.2×"
    // for 0.25) takes the typed number as it is.
    const bool showsValue = d0 && d1 && std::fabs(*d0 - range.lo) <= halfLastDigit(t0) &&
                            std::fabs(*d1 - range.hi) <= halfLastDigit(t1);
    if (d0 && d1 && !showsValue && std::fabs(*d1 - *d0) > 2.220446049250313e-16) {
        v = range.lo + (range.hi - range.lo) * (*t - *d0) / (*d1 - *d0);
    }
    if (!std::isfinite(v)) return std::nullopt;
    return std::clamp(v, std::min(range.lo, range.hi), std::max(range.lo, range.hi));
}

double sliderKnobCenter(double value, SliderRange range, double width, double knob) {
    if (!(range.hi - range.lo > 0)) return knob / 2;
    return clampedFraction(value, range) * (width - knob) + knob / 2;
}

double sliderValueAt(double x, SliderRange range, double width, double knob) {
    double f = x - knob / 2;
    if (width - knob > 1) f /= (width - knob);
    if (!(f > 0)) f = 0;
    f = std::min(f, 1.0);
    return range.lo + (range.hi - range.lo) * f;
}

bool pillPickerIsCompact(std::size_t optionCount) { return optionCount > 4; }

std::vector<std::vector<EditorShortcutGroup>> shortcutColumns(
    const std::vector<EditorShortcutGroup>& groups, std::size_t count) {
    std::vector<std::vector<EditorShortcutGroup>> columns(std::max<std::size_t>(count, 1));
    std::vector<std::size_t> heights(columns.size(), 0);
    for (const EditorShortcutGroup& group : groups) {
        const std::size_t shortest = std::size_t(std::min_element(heights.begin(), heights.end()) - heights.begin());
        columns[shortest].push_back(group);
        heights[shortest] += group.shortcuts.size() + 1;
    }
    std::erase_if(columns, [](const auto& column) { return column.empty(); });
    return columns;
}

ShortcutColumnsFit fitShortcutColumns(const std::function<ShortcutColumnsSize(std::size_t columns)>& columnsSize,
                                      ShortcutColumnsSize room, std::size_t most) {
    ShortcutColumnsFit fit;
    ShortcutColumnsSize size = columnsSize(fit.columns);
    for (std::size_t count = fit.columns + 1; count <= most && size.height > room.height; ++count) {
        const ShortcutColumnsSize wider = columnsSize(count);
        // No wider than the screen, and only while another column changes anything.
        if (wider.width > room.width || wider.width == size.width) break;
        fit.columns = count;
        size = wider;
    }
    fit.scrolls = size.height > room.height;
    return fit;
}

std::vector<std::string> keyCaps(std::string_view keys) {
    std::vector<std::string> caps;
    std::size_t start = 0;
    while (start <= keys.size()) {
        const std::size_t end = std::min(keys.find(' ', start), keys.size());
        if (end > start) caps.emplace_back(keys.substr(start, end - start));
        start = end + 1;
    }
    return caps;
}

}  // namespace ui
