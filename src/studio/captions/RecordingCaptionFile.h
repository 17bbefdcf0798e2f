#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/JsonCoding.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingSubtitleCue.h"

namespace studio {

// A caption file saved beside an exported movie; the case name is also the extension. Its text
// and time stamps are the two functions below (an enumeration carries no members).
enum class RecordingCaptionFile { srt, vtt };

// The file's text: cues carried through the cut list into the edited movie's time (split at
// cuts, pieces under 0.2 s dropped), LF line ends, UTF-8.
std::string captionFileText(const std::vector<RecordingSubtitleCue>& cues, const RecordingClipTimeline& clipTimeline,
                            RecordingCaptionFile format);
// "01:02:03,500" (SRT) or "01:02:03.500" (WebVTT); negative and NaN read as 0, hours not wrapped.
std::string captionTimestamp(double seconds, RecordingCaptionFile format);

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::RecordingCaptionFile> {
    using F = studio::RecordingCaptionFile;
    static constexpr std::array cases{std::pair{F::srt, "srt"}, std::pair{F::vtt, "vtt"}};
};
