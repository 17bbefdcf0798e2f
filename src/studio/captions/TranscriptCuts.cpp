#include "studio/captions/TranscriptCuts.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string>

#include "studio/captions/SubtitleCueBuilder.h"

namespace studio {

namespace {

constexpr double kLongestPause = 1.1;
constexpr double kKeptSilence = 0.35;
constexpr double kWordMargin = 0.12;
constexpr double kCueWindowShift = 0.001;
constexpr double kSegmentTolerance = 0.000001;

}  // namespace

bool isFillerWord(std::string_view text) {
    const std::string trimmedText = trimmed(text, true);
    auto unicode = icu::UnicodeString::fromUTF8(trimmedText);
    unicode.toLower(icu::Locale::getRoot());
    icu::UnicodeString letters;
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        const UChar32 c = unicode.char32At(i);
        if (u_isalpha(c)) letters.append(c);
    }
    std::string key;
    letters.toUTF8String(key);
    return std::find(fillerWords.begin(), fillerWords.end(), key) != fillerWords.end();
}

std::vector<std::size_t> fillerWordIndices(std::span<const RecordingTranscriptWord> words) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (isFillerWord(words[i].text)) indices.push_back(i);
    }
    return indices;
}

std::vector<TimeRange> silenceCutRanges(std::span<const RecordingTranscriptWord> words, double duration) {
    if (words.empty() || !(duration > 0)) return {};
    std::vector<RecordingTranscriptWord> sorted(words.begin(), words.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<TimeRange> gaps;
    double cursor = 0;
    for (const auto& word : sorted) {
        if (word.start > cursor) gaps.push_back(TimeRange{cursor, word.start});
        cursor = std::max(cursor, word.end);
    }
    if (duration > cursor) gaps.push_back(TimeRange{cursor, duration});
    std::vector<TimeRange> ranges;
    for (const auto& gap : gaps) {
        if (gap.upper - gap.lower > kLongestPause) {
            ranges.push_back(TimeRange{gap.lower + kKeptSilence, gap.upper - kKeptSilence});
        }
    }
    return ranges;
}

std::optional<TimeRange> cutRange(std::size_t first, std::size_t last, std::span<const RecordingTranscriptWord> words,
                                  double duration) {
    const std::size_t n = words.size();
    if (last >= n || first > last) return std::nullopt;
    const double start = words[first].start;
    const double end = words[last].end;
    const double previousEnd = first > 0 ? words[first - 1].end : 0;
    const double nextStart = last + 1 < n ? words[last + 1].start : duration;
    const double gapBefore = start - previousEnd;
    const double gapAfter = nextStart - end;
    double lower = gapBefore >= 0 ? start - std::min(gapBefore / 2, kWordMargin) : start;
    if (lower < 0) lower = 0;
    double upper = gapAfter >= 0 ? end + std::min(gapAfter / 2, kWordMargin) : end;
    if (upper > duration) upper = duration;
    if (upper > lower) return TimeRange{lower, upper};
    return std::nullopt;
}

std::vector<TimeRange> fillerCutRanges(std::span<const RecordingTranscriptWord> words, double duration) {
    std::vector<TimeRange> ranges;
    for (const std::size_t i : fillerWordIndices(words)) {
        if (auto range = cutRange(i, i, words, duration)) ranges.push_back(*range);
    }
    return ranges;
}

std::vector<RecordingSubtitleCue> captionCuesAfterCut(const std::vector<RecordingSubtitleCue>& cues,
                                                      std::span<const RecordingTranscriptWord> words,
                                                      std::span<const TimeRange> removedRanges,
                                                      std::span<const RecordingClipSegment> segments) {
    if (words.empty() || cues.empty()) return cues;
    std::vector<std::size_t> order(cues.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cues[a].start < cues[b].start; });

    const auto plays = [&](const RecordingTranscriptWord& word) {
        const double middle = (word.start + word.end) / 2;
        return std::ranges::any_of(segments, [middle](const RecordingClipSegment& segment) {
            return middle >= segment.sourceStart - kSegmentTolerance && middle <= segment.sourceEnd + kSegmentTolerance;
        });
    };

    std::vector<RecordingSubtitleCue> result = cues;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const RecordingSubtitleCue& cue = cues[order[k]];
        const bool touched = std::ranges::any_of(
            removedRanges, [&](const TimeRange& range) { return cue.end > range.lower && range.upper > cue.start; });
        if (!touched) continue;
        const double from = cue.start - kCueWindowShift;
        const std::optional<double> until =
            k + 1 < order.size() ? std::optional(cues[order[k + 1]].start - kCueWindowShift) : std::nullopt;
        std::string text;
        for (const RecordingTranscriptWord& word : words) {
            const bool inWindow = word.start >= from && (!until || word.start < *until);
            if (inWindow && plays(word)) text += word.text;
        }
        result[order[k]].text = trimmed(text, true);
    }
    return result;
}

}  // namespace studio
