#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "studio/document/RecordingSubtitleCue.h"

namespace studio {

// Caption lines from recognised words, in order: a line closes above 42 characters, after a
// pause above 0.9 s, when it would span more than 4 s, or after a sentence end once it holds more
// than 11 characters. Word texts are joined as they are (they carry their own spacing); a line
// shows for at least 0.8 s.
std::vector<RecordingSubtitleCue> makeCues(std::span<const RecordingTranscriptWord> words);

// User-perceived characters (extended grapheme clusters) of UTF-8 text.
std::size_t characterCount(std::string_view text);

// Text without leading and trailing Unicode spaces and tabs (`lineBreaksToo`: white space).
std::string trimmed(std::string_view text, bool lineBreaksToo);

}  // namespace studio
