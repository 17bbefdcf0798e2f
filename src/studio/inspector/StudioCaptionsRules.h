#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "studio/captions/CaptionColors.h"
#include "studio/captions/RecordingCaptionFile.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingSubtitleCue.h"
#include "studio/model/RecordingStudioStates.h"

// What the captions section shows and writes, decided without widgets: its state, the caption
// place read from and written to the style, which word controls stand, the automatic swatch
// colours, the counts of the bulk cuts and the short texts of its rows.
namespace studio {

class RecordingStudioModel;

// The caption bar's place, read from and written to `SubtitleBarStyle::verticalPosition`.
enum class StudioCaptionPlace { top, middle, bottom };
// The editor the "Edit" group shows.
enum class StudioCaptionsMode { lines, cut };

inline constexpr std::array kCaptionPlaces{StudioCaptionPlace::top, StudioCaptionPlace::middle,
                                           StudioCaptionPlace::bottom};
inline constexpr std::array kCaptionPresets{SubtitlePreset::classic, SubtitlePreset::karaoke,
                                            SubtitlePreset::highlight, SubtitlePreset::pop,
                                            SubtitlePreset::minimal};
// The look cards' order, which is not the declaration order.
inline constexpr std::array kCaptionLookCards{
    SubtitleLook::classic, SubtitleLook::glass,   SubtitleLook::cinema,    SubtitleLook::minimal,
    SubtitleLook::bold,    SubtitleLook::outline, SubtitleLook::highlight, SubtitleLook::light};
inline constexpr std::array kCaptionFonts{SubtitleFont::rounded, SubtitleFont::clean,
                                          SubtitleFont::serif, SubtitleFont::modern,
                                          SubtitleFont::mono};
inline constexpr std::array kCaptionSwatchColors{
    SubtitleColor::automatic, SubtitleColor::white, SubtitleColor::yellow, SubtitleColor::mint,
    SubtitleColor::pink,      SubtitleColor::sky,   SubtitleColor::black};

std::string placeTitle(StudioCaptionPlace place);
double verticalPosition(StudioCaptionPlace place);
// Within 0.001 of 0.1 is the top, of 0.5 the middle; everything else the bottom.
StudioCaptionPlace captionPlace(double verticalPosition);

std::string modeTitle(StudioCaptionsMode mode);
std::string presetTitle(SubtitlePreset preset);
// The name a look card shows ("Blue" for the highlight look).
std::string lookName(SubtitleLook look);
std::string fontTitle(SubtitleFont font);
std::string captionFileMenuTitle(RecordingCaptionFile kind);

// Which of its four states the section shows: a running or failed transcription wins over
// captions that already exist.
enum class StudioCaptionsSectionState { empty, transcribing, failed, full };
StudioCaptionsSectionState captionsSectionState(const RecordingTranscriptionState& transcription,
                                                bool hasCues);
// The state for the model: its captions exist while it holds caption lines, even lines whose
// text is empty for now, so a line emptied while it is edited stays on screen to be typed again.
StudioCaptionsSectionState captionsSectionState(const RecordingStudioModel& model);

// The style colours single words as they are spoken.
bool followsSpokenWords(const SubtitleBarStyle& style);
// The note under the style tiles: a word-following style over captions without timed words.
bool showsStyleNote(const SubtitleBarStyle& style, bool hasTimedWords);

// The word rows of the "Text" card; none of them without timed words.
struct StudioCaptionWordControls {
    bool showsWordSwitch = false;               // "Light up each word"
    std::optional<std::string> colourRowTitle;  // "Word colour" or "Pill colour"
    bool operator==(const StudioCaptionWordControls&) const = default;
};
StudioCaptionWordControls captionWordControls(const SubtitleBarStyle& style, bool hasTimedWords);

// What the automatic swatch shows for the text and for the spoken word.
CaptionColor automaticTextSwatch(const SubtitleBarStyle& style);
CaptionColor automaticHighlightSwatch(const SubtitleBarStyle& style);

// Filler words whose middle still plays, and long pauses of which some part still plays.
std::size_t keptFillerWordCount(std::span<const RecordingTranscriptWord> words,
                                const RecordingClipTimeline& clips);
std::size_t keptPauseCount(std::span<const RecordingTranscriptWord> words, double sourceDuration,
                           const RecordingClipTimeline& clips);
std::string cutFillerWordsTitle(std::size_t count);  // "Cut 3 Filler Words"
std::string cutPausesTitle(std::size_t count);       // "Cut 2 Pauses"
std::string cutWordsTitle(std::size_t count);        // "Cut Word", "Cut 4 Words"

// Where a line or word plays in the edited video: its start, else its middle; none when both
// were cut away.
std::optional<double> captionEditorTime(const RecordingClipTimeline& clips, double start,
                                        double end);
// "m:ss" of the nearest whole second (halves away from zero, never below 0); "–:––" when cut.
std::string captionTimeLabel(std::optional<double> editorTime);

}  // namespace studio
