#include "studio/captions/SubtitleTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace studio {

namespace {
constexpr double kBridgedPause = 0.6;
}

SubtitleTimeline::SubtitleTimeline(const std::vector<RecordingSubtitleCue>& cues) {
    for (const auto& cue : cues) {
        if (std::isfinite(cue.start) && cue.start < cue.end && !cue.text.empty()) m_cues.push_back(cue);
    }
    std::stable_sort(m_cues.begin(), m_cues.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
}

const SubtitleTimeline& SubtitleTimeline::empty() {
    static const SubtitleTimeline timeline;
    return timeline;
}

double SubtitleTimeline::displayEnd(std::size_t i) const {
    const auto& cue = m_cues[i];
    if (i + 1 < m_cues.size()) {
        const auto& next = m_cues[i + 1];
        if (next.start - cue.end <= kBridgedPause) return cue.end <= next.start ? next.start : cue.end;
    }
    return cue.end;
}

std::optional<std::size_t> SubtitleTimeline::cueIndex(double t) const {
    if (!std::isfinite(t) || m_cues.empty()) return std::nullopt;
    const auto after = std::upper_bound(m_cues.begin(), m_cues.end(), t,
                                        [](double time, const RecordingSubtitleCue& cue) { return time < cue.start; });
    const auto k = static_cast<std::size_t>(after - m_cues.begin());
    if (k == 0) return std::nullopt;
    const std::size_t i = k - 1;
    if (t < displayEnd(i)) return i;
    return std::nullopt;
}

std::optional<double> SubtitleTimeline::remainingTime(double t) const {
    const auto i = cueIndex(t);
    if (!i) return std::nullopt;
    if (*i + 1 < m_cues.size() && m_cues[*i + 1].start - m_cues[*i].end <= kBridgedPause) {
        return std::numeric_limits<double>::infinity();
    }
    return m_cues[*i].end - t;
}

}  // namespace studio
