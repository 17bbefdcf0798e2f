#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Uuid.h"
#include "studio/document/CursorStyle.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingMusicSettings.h"

namespace studio {

// The Studio side panel's sections, in the order of their tabs.
enum class StudioSection { background, cursor, zoom, annotate, clip, camera, captions, sound, keys };

inline constexpr std::array kStudioSections{
    StudioSection::background, StudioSection::cursor, StudioSection::zoom,
    StudioSection::annotate,   StudioSection::clip,   StudioSection::camera,
    StudioSection::captions,   StudioSection::sound,  StudioSection::keys,
};

// The stored name ("background"), the tab's title ("Background") and its symbol ("photo").
std::string_view rawValue(StudioSection section);
std::optional<StudioSection> studioSectionFromRaw(std::string_view raw);
std::string_view tabTitle(StudioSection section);
std::string_view tabSymbol(StudioSection section);

// Every section in tab order; the camera only for a recording with camera video.
std::vector<StudioSection> visibleStudioSections(bool hasCameraVideo);
// The section shown for the one the window keeps: the background stands in for a hidden tab.
StudioSection shownStudioSection(StudioSection bound, bool hasCameraVideo);

// Following the model's selection: the section to switch to when a watched selection changed
// from `wasSelected` to `isSelected` (none: stay). A selection of S shows S; clearing it shows
// the clips while a clip is selected.
std::optional<StudioSection> revealSection(StudioSection section, bool wasSelected, bool isSelected,
                                           bool clipIsSelected);
// A clip replacing another selected clip shows the clips; a first selection or a cleared one
// changes nothing.
std::optional<StudioSection> revealClipSection(const std::optional<foundation::Uuid>& old,
                                               const std::optional<foundation::Uuid>& now);
// Selecting the music shows the sound; deselecting it changes nothing.
std::optional<StudioSection> revealMusicSection(bool isMusicSelected);

// --- The clip list

inline constexpr std::array kClipSpeeds{0.25, 0.5, 1.0, 2.0, 4.0, 8.0};
// "%g×": 0.25×, 1×, 1.5×.
std::string clipSpeedText(double speed);
// The index in kClipSpeeds nearest to `speed`; the smaller one on a tie.
std::size_t nearestClipSpeedIndex(double speed);
// "Slow motion" below 1, "Sped up" above, else "Normal".
std::string_view clipSpeedWord(double speed);

// What a clip's row shows.
struct ClipRowTexts {
    std::string name;                   // "Clip 2"
    std::string title;                  // "0:06.7 – 0:12.0"
    std::string duration;               // "5.3s"
    std::optional<std::string> detail;  // "2×" unless the speed is exactly 1
};
ClipRowTexts clipRowTexts(const RecordingClipTimeline& timeline, std::size_t index);
// The clip's 1-based place in the list; 1 when it isn't there.
int clipNumber(const RecordingClipTimeline& timeline, const foundation::Uuid& id);
// The segment after the clip exists.
bool hasClipAfter(const RecordingClipTimeline& timeline, const foundation::Uuid& id);

// --- Sound pages

// A page of the sound section: a row that opens its content inside the panel.
struct StudioSoundPage {
    std::string id;
    std::string title;
    std::string symbol;
    std::optional<std::string> summary;
};
// "Sound Effects" and "Music" unless a soundtrack replaces the recorded sound, then
// "Soundtrack".
std::vector<StudioSoundPage> studioSoundPages(bool hasReplacementAudio, bool hasMusic,
                                              const RecordingSoundEffectsSettings& effects);

// --- Keystroke captions

enum class StudioKeys { off, top, bottom };
inline constexpr std::array kStudioKeys{StudioKeys::off, StudioKeys::top, StudioKeys::bottom};
std::string_view keysTitle(StudioKeys keys);
StudioKeys keysChoice(bool showsKeystrokes, RecordingKeystrokePlacement placement);

}  // namespace studio
