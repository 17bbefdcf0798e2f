#pragma once

#include <span>
#include <vector>

#include "platform/CompositionReading.h"
#include "studio/document/RecordingClipTimeline.h"

namespace studio {

// Finds where the narrator speaks, for music ducking: a loudness envelope of the voice track
// (RMS of 50 ms windows of 16 kHz mono sound), a threshold of three times its 20th percentile
// (at least 0.01), runs above it merged across gaps under 0.6 s and kept from 0.25 s on.
namespace RecordingSpeechRanges {

inline constexpr int envelopeSampleRate = 16000;
inline constexpr int windowSamples = 800;  // 50 ms
inline constexpr double windowSeconds = 0.05;

// Sums samples into the envelope across buffer boundaries; a last, incomplete window is dropped.
class EnvelopeBuilder {
public:
    void add(std::span<const float> samples);
    [[nodiscard]] const std::vector<float>& envelope() const { return m_envelope; }

private:
    std::vector<float> m_envelope;
    double m_sum = 0;
    int m_count = 0;
};

// Speech ranges in recording time, ascending.
[[nodiscard]] std::vector<TimeRange> speechRanges(std::span<const float> envelope);

// The recording-time ranges in which the recording's first voice (mono) track holds speech;
// empty when it has none or can't be read. Reads the whole track on the calling thread.
[[nodiscard]] std::vector<TimeRange> detect(const platform::MovieAsset& asset,
                                            const platform::CompositionReading& reading);

}  // namespace RecordingSpeechRanges

}  // namespace studio
