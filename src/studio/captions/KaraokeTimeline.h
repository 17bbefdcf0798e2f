#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "studio/document/RecordingSubtitleCue.h"

namespace studio {

// Word-by-word timing of the caption lines (source seconds): each line's tokens come from its
// text and are spread proportionally over the words heard in its span, so an edited line still
// animates.
class KaraokeTimeline {
public:
    struct Line {
        std::vector<std::string> words;
        std::optional<std::size_t> activeIndex;
        std::size_t spokenCount = 0;
        std::vector<double> wordAges;  // moment − token start; negative for tokens to come
        bool operator==(const Line&) const = default;
    };

    KaraokeTimeline() = default;
    KaraokeTimeline(const std::vector<RecordingSubtitleCue>& cues, const std::vector<RecordingTranscriptWord>& words);
    static const KaraokeTimeline& empty();

    std::optional<Line> line(double time) const;
    bool isEmpty() const { return m_cues.empty(); }

private:
    struct CueLine {
        double start = 0;
        double end = 0;
        std::vector<std::string> words;
        std::vector<std::pair<double, double>> timings;
    };
    std::vector<CueLine> m_cues;
};

// The pieces of text between white space (spaces, tabs, line breaks).
std::vector<std::string> captionTokens(const std::string& text);

}  // namespace studio
