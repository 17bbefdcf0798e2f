#include "studio/audio/RecordingAudioGain.h"

#include <algorithm>
#include <cmath>

#include "platform/AudioOutput.h"

namespace studio {

RecordingAudioSource audioSourceForChannelCount(int channelCount)
{
    return channelCount == 1 ? RecordingAudioSource::voice : RecordingAudioSource::system;
}

namespace RecordingAudioGain {

namespace {

using platform::MovieCompositionTrack;

bool isRecordingTrack(int trackID)
{
    return trackID != MovieCompositionTrack::musicTrackID && trackID != MovieCompositionTrack::effectsTrackID;
}

float effectsGain(double volume) { return std::isnan(volume) ? 0.0f : float(std::clamp(volume, 0.0, 1.0)); }

double onSampleGrid(double seconds)
{
    if (!(seconds > 0)) return 0;
    return std::round(seconds * 48000.0) / 48000.0;
}

}  // namespace

float trackGain(const RecordingAudioMix& mix, RecordingAudioSource source)
{
    const double master = !std::isfinite(mix.volume) ? 1.0 : mix.volume < 0 ? 0.0 : std::min(mix.volume, 2.0);
    const double own = source == RecordingAudioSource::voice ? mix.voiceVolume : mix.systemVolume;
    double gain;
    if (!std::isfinite(own))
        gain = master;
    else if (own < 0)
        gain = 0;
    else if (own < 2)
        gain = own * master;
    else
        gain = 2 * master;
    return float(std::min(gain, 4.0));
}

void applyGain(float* samples, int frames, int channels, float from, float to)
{
    if (frames <= 0) return;
    const float step = (to - from) / float(frames);
    float gain = from;
    for (int i = 0; i < frames; ++i) {
        gain += step;
        float* frame = samples + std::size_t(i) * std::size_t(channels);
        for (int c = 0; c < channels; ++c) frame[c] = std::clamp(frame[c] * gain, -1.0f, 1.0f);
    }
}

State::State(std::shared_ptr<platform::AudioLevel> level, bool enhancesVoice)
    : m_level(std::move(level)), m_enhancesVoice(enhancesVoice), m_lastGain(m_level->gain())
{
    // The mix always hands 32-bit float at the output's rate and channel count.
    if (m_enhancesVoice)
        m_enhancer = std::make_unique<VoiceEnhancer>(platform::AudioOutput::channelCount,
                                                     double(platform::AudioOutput::sampleRate));
}

void State::process(float* samples, int frames, int channels)
{
    const float to = m_level->gain();
    const float from = m_lastGain;
    if (m_enhancer && m_enhancer->channelCount() == channels) {
        const AudioSampleBuffer buffer{samples, channels, frames};
        m_enhancer->process(std::span(&buffer, 1), frames, from, to);
    } else if (!(to == 1.0f) || !(from == 1.0f)) {
        applyGain(samples, frames, channels, from, to);
    }
    m_lastGain = to;
}

std::shared_ptr<const platform::AudioTrackProcessor> makeStage(std::shared_ptr<platform::AudioLevel> level,
                                                               bool enhancesVoice)
{
    auto state = std::make_shared<State>(std::move(level), enhancesVoice);
    return std::make_shared<const platform::AudioTrackProcessor>(
        [state](float* samples, int frames, int channels) { state->process(samples, frames, channels); });
}

std::vector<platform::VolumeRamp> transitionRamps(std::span<const RecordingTransitionAudioRamp> ramps, float base)
{
    std::vector<RecordingTransitionAudioRamp> sorted(ramps.begin(), ramps.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<platform::VolumeRamp> result;
    double lastEnd = 0;
    for (const auto& ramp : sorted) {
        const double start = onSampleGrid(ramp.start);
        const double end = onSampleGrid(ramp.end);
        if (!(end > start) || start < lastEnd) continue;
        result.push_back({start, end - start, ramp.from * base, ramp.to * base});
        lastEnd = end;
    }
    return result;
}

std::optional<platform::PlayerAudioMix> audioMix(std::span<const RecordingAudioTrack> tracks,
                                                 const RecordingAudioMix& mix,
                                                 const std::optional<RecordingMusicLevel>& music,
                                                 std::span<const RecordingTransitionAudioRamp> ramps,
                                                 double effectsVolume)
{
    if (tracks.empty()) return std::nullopt;
    bool needed = !ramps.empty();
    platform::PlayerAudioMix result;
    for (const auto& track : tracks) {
        platform::AudioTrackMix parameters;
        parameters.trackID = track.trackID;
        if (music && track.trackID == MovieCompositionTrack::musicTrackID) {
            parameters.ramps = music->volumeRamps();
            needed = true;
        } else if (track.trackID == MovieCompositionTrack::effectsTrackID) {
            parameters.level = std::make_shared<platform::AudioLevel>(effectsGain(effectsVolume));
            needed = true;
        } else if (isRecordingTrack(track.trackID)) {
            const RecordingAudioSource source = audioSourceForChannelCount(track.channelCount);
            const float gain = trackGain(mix, source);
            const bool enhance = mix.enhancesVoice && source == RecordingAudioSource::voice;
            if (enhance || gain > 1) {
                parameters.stage = makeStage(std::make_shared<platform::AudioLevel>(gain), enhance);
                needed = true;
            } else if (gain != 1) {
                parameters.level = std::make_shared<platform::AudioLevel>(gain);
                needed = true;
            }
            parameters.ramps = transitionRamps(ramps, 1.0f);
        }
        result.tracks.push_back(std::move(parameters));
    }
    if (!needed) return std::nullopt;
    return result;
}

}  // namespace RecordingAudioGain

std::optional<RecordingPlaybackAudioMix> RecordingPlaybackAudioMix::make(
    std::span<const RecordingAudioTrack> tracks, const RecordingAudioMix& mix,
    const std::optional<RecordingMusicLevel>& music, std::span<const RecordingTransitionAudioRamp> ramps,
    double effectsVolume)
{
    if (tracks.empty()) return std::nullopt;
    RecordingPlaybackAudioMix result;
    result.enhancesVoice = mix.enhancesVoice;
    for (const auto& track : tracks) {
        platform::AudioTrackMix parameters;
        parameters.trackID = track.trackID;
        if (track.trackID == platform::MovieCompositionTrack::musicTrackID) {
            if (music) parameters.ramps = music->volumeRamps();
        } else if (track.trackID == platform::MovieCompositionTrack::effectsTrackID) {
            parameters.level = std::make_shared<platform::AudioLevel>(
                std::isnan(effectsVolume) ? 0.0f : float(std::clamp(effectsVolume, 0.0, 1.0)));
        } else {
            const RecordingAudioSource source = audioSourceForChannelCount(track.channelCount);
            auto level = std::make_shared<platform::AudioLevel>(RecordingAudioGain::trackGain(mix, source));
            parameters.stage = RecordingAudioGain::makeStage(
                level, mix.enhancesVoice && source == RecordingAudioSource::voice);
            parameters.ramps = RecordingAudioGain::transitionRamps(ramps, 1.0f);
            result.levels.emplace_back(source, std::move(level));
        }
        result.audioMix.tracks.push_back(std::move(parameters));
    }
    return result;
}

void RecordingPlaybackAudioMix::update(double volume, double voiceVolume, double systemVolume) const
{
    const RecordingAudioMix mix{volume, voiceVolume, systemVolume, enhancesVoice};
    for (const auto& [source, level] : levels) level->setGain(RecordingAudioGain::trackGain(mix, source));
}

}  // namespace studio
