#include "studio/captions/CaptionColors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "foundation/JsonCoding.h"

namespace studio {

namespace {

// The bar behind the text of a look, for the contrast test; none for looks without one.
std::optional<CaptionColor> backdrop(SubtitleLook look) {
    switch (look) {
        case SubtitleLook::classic: return CaptionColor{0, 0, 0, 0.7};
        case SubtitleLook::highlight: return CaptionColor{0.106, 0.231, 1.0, 0.95};
        case SubtitleLook::light: return CaptionColor{1, 1, 1, 0.94};
        case SubtitleLook::glass: return CaptionColor{0.05, 0.06, 0.09, 0.62};
        default: return std::nullopt;
    }
}

bool failsContrast(const CaptionColor& color, SubtitleLook look) {
    const auto bar = backdrop(look);
    return bar && std::abs(perceivedLuminance(color) - perceivedLuminance(*bar)) < 0.35;
}

CaptionColor lookAccent(SubtitleLook look) {
    if (look == SubtitleLook::highlight) return captionColors::highlightLookAccent;
    if (look == SubtitleLook::light) return captionColors::lightLookAccent;
    return captionColors::defaultAccent;
}

enum class WordMode { plain, spokenColor, pill, pop };

WordMode mode(const SubtitleBarStyle& style) {
    switch (style.preset) {
        case SubtitlePreset::karaoke: return WordMode::spokenColor;
        case SubtitlePreset::highlight: return WordMode::pill;
        case SubtitlePreset::pop: return WordMode::pop;
        case SubtitlePreset::classic: return style.highlightsSpokenWord ? WordMode::spokenColor : WordMode::plain;
        case SubtitlePreset::minimal: return WordMode::plain;
    }
    return WordMode::plain;
}

}  // namespace

const std::array<std::array<double, 2>, 8>& captionOutlineDirections() {
    static const auto directions = [] {
        std::array<std::array<double, 2>, 8> out{};
        for (int k = 0; k < 8; ++k) {
            const double angle = k * 45.0 * std::numbers::pi / 180.0;
            out[static_cast<std::size_t>(k)] = {std::cos(angle), std::sin(angle)};
        }
        return out;
    }();
    return directions;
}

double perceivedLuminance(const CaptionColor& c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

std::optional<CaptionColor> swatchColor(SubtitleColor color) {
    switch (color) {
        case SubtitleColor::automatic: return std::nullopt;
        case SubtitleColor::white: return captionColors::white;
        case SubtitleColor::yellow: return CaptionColor{1.0, 0.84, 0.04, 1};
        case SubtitleColor::mint: return CaptionColor{0.37, 0.95, 0.71, 1};
        case SubtitleColor::pink: return CaptionColor{1.0, 0.42, 0.65, 1};
        case SubtitleColor::sky: return CaptionColor{0.35, 0.78, 0.98, 1};
        case SubtitleColor::black: return CaptionColor{0.07, 0.08, 0.10, 1};
    }
    return std::nullopt;
}

std::string title(SubtitleColor color) {
    if (color == SubtitleColor::automatic) return "Auto";
    std::string name(foundation::json::enumName(color));
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

CaptionColor resolvedTextColor(const SubtitleBarStyle& style) {
    const CaptionColor fallback = style.look == SubtitleLook::light ? captionColors::ink : captionColors::white;
    const auto fixed = swatchColor(style.textColor);
    if (!fixed) return fallback;
    return failsContrast(*fixed, style.look) ? fallback : *fixed;
}

CaptionColor accentColor(const SubtitleBarStyle& style) {
    const auto fixed = swatchColor(style.highlightColor);
    if (!fixed) return lookAccent(style.look);
    return failsContrast(*fixed, style.look) ? lookAccent(style.look) : *fixed;
}

CaptionColor resolvedHighlightColor(const SubtitleBarStyle& style) {
    if (style.preset == SubtitlePreset::highlight || style.preset == SubtitlePreset::pop) {
        if (const auto fixed = swatchColor(style.highlightColor)) return *fixed;
        return style.preset == SubtitlePreset::pop ? resolvedTextColor(style) : captionColors::highlightPill;
    }
    return accentColor(style);
}

std::vector<SubtitleWordState> wordStates(const SubtitleBarStyle& style, const KaraokeTimeline::Line& line) {
    const CaptionColor text = resolvedTextColor(style);
    const CaptionColor hi = resolvedHighlightColor(style);
    const WordMode wordMode = mode(style);
    std::vector<SubtitleWordState> states;
    states.reserve(line.words.size());
    for (std::size_t k = 0; k < line.words.size(); ++k) {
        const bool active = line.activeIndex == k;
        const bool spoken = k < line.spokenCount;
        SubtitleWordState state{text, 1, 1, std::nullopt};
        switch (wordMode) {
            case WordMode::plain: break;
            case WordMode::spokenColor:
                if (active) state.color = hi;
                else if (!spoken) state.color.alpha = 0.55;
                break;
            case WordMode::pill:
                if (active) {
                    state.color = perceivedLuminance(hi) > 0.6 ? captionColors::ink : captionColors::white;
                    state.pill = hi;
                }
                break;
            case WordMode::pop:
                if (!spoken) {
                    state.opacity = 0;
                    state.scale = 0.8;
                    break;
                }
                if (active) state.color = hi;
                if (line.wordAges.size() < line.words.size()) break;
                if (const double age = line.wordAges[k]; !(age >= 0)) {
                    state.opacity = 0;
                    state.scale = 0.8;
                } else if (age < 0.4) {
                    state.scale = 1 - 0.2 * std::exp(-age / 0.07) * std::cos(std::numbers::pi * age / 0.16);
                    state.opacity = std::min(age / 0.07, 1.0);
                }
                break;
        }
        states.push_back(state);
    }
    return states;
}

}  // namespace studio
