#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingSubtitleCue.h"

// Stretches of source time to cut by text: hesitation words, long pauses, selected words.
// Words come in transcript order; times are source seconds.
namespace studio {

// The hesitation words, lower-case.
inline constexpr std::array<std::string_view, 15> fillerWords{"um",   "umm", "ummm", "uh",  "uhh",
                                                              "uhhh", "uhm", "uhmm", "er",  "erm",
                                                              "hmm",  "hm",  "hmmm", "mhm", "mmm"};

// "Um,", " uh..." and "u-m" are fillers: only the letters of a word's text, lower-cased, are
// compared with fillerWords.
bool isFillerWord(std::string_view text);
std::vector<std::size_t> fillerWordIndices(std::span<const RecordingTranscriptWord> words);
// Pauses above 1.1 s (from 0 to the first word and from the last to the end included), each
// keeping 0.35 s on both sides.
std::vector<TimeRange> silenceCutRanges(std::span<const RecordingTranscriptWord> words, double duration);
// Words first … last with up to 0.12 s of the silence on each side, never more than half a gap.
std::optional<TimeRange> cutRange(std::size_t first, std::size_t last, std::span<const RecordingTranscriptWord> words,
                                  double duration);
std::vector<TimeRange> fillerCutRanges(std::span<const RecordingTranscriptWord> words, double duration);

// The cues after cutting `removedRanges` (merged) out of the recording, leaving `segments`: a
// cue overlapping a removed range is rewritten from the words that start in its window (from
// just before its start to just before the next cue's start) and still play; its id and times
// stay, and a cue whose words were all cut keeps an empty text. Other cues are untouched.
std::vector<RecordingSubtitleCue> captionCuesAfterCut(const std::vector<RecordingSubtitleCue>& cues,
                                                      std::span<const RecordingTranscriptWord> words,
                                                      std::span<const TimeRange> removedRanges,
                                                      std::span<const RecordingClipSegment> segments);

}  // namespace studio
