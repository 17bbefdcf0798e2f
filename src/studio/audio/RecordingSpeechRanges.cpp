#include "studio/audio/RecordingSpeechRanges.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace studio::RecordingSpeechRanges {

void EnvelopeBuilder::add(std::span<const float> samples)
{
    for (const float x : samples) {
        m_sum += double(x) * double(x);
        if (++m_count == windowSamples) {
            m_envelope.push_back(float(std::sqrt(m_sum / windowSamples)));
            m_sum = 0;
            m_count = 0;
        }
    }
}

std::vector<TimeRange> speechRanges(std::span<const float> envelope)
{
    if (envelope.empty()) return {};
    std::vector<float> sorted(envelope.begin(), envelope.end());
    std::sort(sorted.begin(), sorted.end());
    const float threshold = std::max(0.01f, 3.0f * sorted[sorted.size() / 5]);

    std::vector<TimeRange> runs;
    std::optional<double> open;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        const double t = double(i) * windowSeconds;
        if (envelope[i] > threshold) {
            if (!open) open = t;
        } else if (open) {
            runs.push_back({*open, t});
            open.reset();
        }
    }
    if (open) runs.push_back({*open, double(envelope.size()) * windowSeconds});

    std::vector<TimeRange> merged;
    for (const auto& run : runs) {
        if (!merged.empty() && run.lower - merged.back().upper < 0.6)
            merged.back().upper = run.upper;
        else
            merged.push_back(run);
    }
    std::erase_if(merged, [](const TimeRange& r) { return r.upper - r.lower < 0.25; });
    return merged;
}

}  // namespace studio::RecordingSpeechRanges
