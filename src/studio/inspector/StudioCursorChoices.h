#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "studio/document/CursorStyle.h"
#include "studio/document/RecordingMusicSettings.h"

namespace studio {

class RecordingStudioModel;

// What the cursor section offers, and the words it shows for each choice.

struct CursorStyleChoice {
    CursorStyle style;
    std::string_view title;
    std::string_view help;
    bool alwaysOffered;
};
inline constexpr std::array kCursorStyleChoices{
    // "System": the pointer the desktop drew, named without another maker's product.
    CursorStyleChoice{CursorStyle::mac, "System", "The pointer as you saw it while recording", true},
    CursorStyleChoice{CursorStyle::arrowLight, "White", "A clean white arrow with a dark edge", true},
    CursorStyleChoice{CursorStyle::arrowAccent, "Blue", "A blue arrow edged in white, easy to spot", false},
    CursorStyleChoice{CursorStyle::dot, "Dot", "A solid dot that's easy to follow", true},
    CursorStyleChoice{CursorStyle::ring, "Ring", "A ring that highlights what you point at", true},
    CursorStyleChoice{CursorStyle::halo, "Halo", "A dot in a soft glow, lighting what you point at", false},
};
// The style tiles: the four always offered, and a rarer style only while it is the current one.
std::vector<CursorStyleChoice> offeredCursorStyles(CursorStyle current);

struct CursorSmoothingChoice {
    CursorSmoothing smoothing;
    std::string_view title;
    std::string_view help;
};
inline constexpr std::array kCursorSmoothingChoices{
    CursorSmoothingChoice{CursorSmoothing::off, "Off", "Follow your pointer exactly as you moved it"},
    CursorSmoothingChoice{CursorSmoothing::smooth, "Smooth", "Glide between moves and land on every click"},
    CursorSmoothingChoice{CursorSmoothing::silky, "Silky", "Slower, sweeping glides"},
};

inline constexpr std::array kClickSounds{RecordingClickSound::soft, RecordingClickSound::crisp,
                                         RecordingClickSound::mechanical};
std::string_view clickSoundTitle(RecordingClickSound sound);

// Only the arrows lean while they move.
bool cursorStyleTilts(CursorStyle style);
// "%.1f×": 1.7 reads 1.7×.
std::string cursorFactorText(double value);

// Which controls the section shows for a recording.
struct CursorSectionLayout {
    bool drawnFromData = false;       // the pointer is drawn by the Studio: every control
    bool showsRipple = false;         // "Ripple on click" (press effects not burnt in)
    bool showsClickSound = false;     // the click sound controls
};
CursorSectionLayout cursorSectionLayout(const RecordingStudioModel& model);

}  // namespace studio
