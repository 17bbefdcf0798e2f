#include "studio/audio/RecordingSpeechRanges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/AudioOutput.h"
#include "studio/audio/RecordingAudioGain.h"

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

namespace {

constexpr int kRate = platform::AudioOutput::sampleRate;
constexpr int kChannels = platform::AudioOutput::channelCount;
constexpr int kBlock = 1024;
static_assert(kRate == 3 * envelopeSampleRate);

}  // namespace

std::vector<TimeRange> detect(const platform::MovieAsset& asset, const platform::CompositionReading& reading)
{
    const platform::MovieAssetTrack* voice = nullptr;
    for (const auto& track : asset.tracks) {
        if (track.kind == platform::MovieTrackKind::audio &&
            audioSourceForChannelCount(track.channelCount) == RecordingAudioSource::voice) {
            voice = &track;
            break;
        }
    }
    if (!voice || voice->duration <= 0) return {};
    // The voice track alone, as it was recorded, through the mixer at 48 kHz; averaged down to
    // 16 kHz mono for the envelope.
    platform::MovieComposition composition;
    composition.tracks.push_back({1, *voice, 0, {{voice->start, voice->duration, 0, voice->duration}}});
    auto sound = reading.openSound(composition);
    if (!sound || !sound->hasAudio()) return {};
    const std::int64_t total = std::int64_t(platform::compositionSeconds(voice->duration) * double(kRate));
    EnvelopeBuilder envelope;
    std::vector<float> block(std::size_t(3 * kBlock) * kChannels);
    std::vector<float> mono(kBlock);
    for (std::int64_t done = 0; done + 3 <= total;) {
        const int frames = int(std::min<std::int64_t>(3 * kBlock, (total - done) / 3 * 3));
        sound->render(block.data(), frames);
        const int out = frames / 3;
        for (int i = 0; i < out; ++i) {
            float sum = 0;
            for (int k = 0; k < 3 * kChannels; ++k) sum += block[std::size_t(i) * 3 * kChannels + std::size_t(k)];
            mono[std::size_t(i)] = sum / float(3 * kChannels);
        }
        envelope.add(std::span(mono.data(), std::size_t(out)));
        done += frames;
    }
    // The envelope starts where the track does.
    auto ranges = speechRanges(envelope.envelope());
    const double start = platform::compositionSeconds(voice->start);
    for (auto& range : ranges) range = {range.lower + start, range.upper + start};
    return ranges;
}

}  // namespace studio::RecordingSpeechRanges
