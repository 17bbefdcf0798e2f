#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "studio/captions/KaraokeTimeline.h"
#include "studio/document/RecordingSubtitleCue.h"

// Drawable caption colours that stay readable on the bar of each look, and how each word of a
// karaoke line is drawn at one moment. The preview and the frame renderer both draw from these.
namespace studio {

// sRGB components, 0 … 1.
struct CaptionColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const CaptionColor&) const = default;
};

namespace captionColors {
inline constexpr CaptionColor ink{0.07, 0.08, 0.10, 1};
inline constexpr CaptionColor white{1, 1, 1, 1};
inline constexpr CaptionColor defaultAccent{1.0, 0.84, 0.04, 1};
inline constexpr CaptionColor highlightPill{0.039, 0.518, 1.0, 1};
inline constexpr CaptionColor highlightLookAccent{1.0, 0.88, 0.2, 1};
inline constexpr CaptionColor lightLookAccent{0.106, 0.231, 1.0, 1};
}  // namespace captionColors

// The eight unit vectors at 45° steps from (1, 0), for drawing outlined caption text.
const std::array<std::array<double, 2>, 8>& captionOutlineDirections();

// 0.299 R + 0.587 G + 0.114 B.
double perceivedLuminance(const CaptionColor& color);

// The colour of a fixed case; none for automatic.
std::optional<CaptionColor> swatchColor(SubtitleColor color);
// "Auto", else the case name with a capital ("Mint").
std::string title(SubtitleColor color);

CaptionColor resolvedTextColor(const SubtitleBarStyle& style);
CaptionColor accentColor(const SubtitleBarStyle& style);
CaptionColor resolvedHighlightColor(const SubtitleBarStyle& style);

struct SubtitleWordState {
    CaptionColor color;
    double opacity = 1;
    double scale = 1;
    std::optional<CaptionColor> pill;
    bool operator==(const SubtitleWordState&) const = default;
};

// One state per token of the line, in order.
std::vector<SubtitleWordState> wordStates(const SubtitleBarStyle& style, const KaraokeTimeline::Line& line);

}  // namespace studio
