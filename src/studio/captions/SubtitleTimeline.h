#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "studio/document/RecordingSubtitleCue.h"

namespace studio {

// Which caption line shows at a moment (source seconds). Holds only cues with a finite start
// before their end and some text, ordered by start (stable). A pause of 0.6 s or less before the
// next line is bridged: the earlier line stays up until the next begins.
class SubtitleTimeline {
public:
    SubtitleTimeline() = default;
    explicit SubtitleTimeline(const std::vector<RecordingSubtitleCue>& cues);
    static const SubtitleTimeline& empty();

    const std::vector<RecordingSubtitleCue>& cues() const { return m_cues; }
    // None for a moment that isn't finite.
    std::optional<std::size_t> cueIndex(double time) const;
    // Seconds the line stays up; infinite when it runs into the next line.
    std::optional<double> remainingTime(double time) const;
    double displayEnd(std::size_t index) const;

    bool operator==(const SubtitleTimeline&) const = default;

private:
    std::vector<RecordingSubtitleCue> m_cues;
};

}  // namespace studio
