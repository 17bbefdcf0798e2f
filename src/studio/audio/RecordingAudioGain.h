#pragma once

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/MoviePlayer.h"
#include "studio/audio/RecordingMusicLevel.h"
#include "studio/audio/VoiceEnhancer.h"
#include "studio/document/RecordingClipTransition.h"
#include "studio/document/RecordingMusicSettings.h"

namespace studio {

// Whether a recording track holds the microphone (one channel) or system sound (anything else,
// also when its channel count is unknown).
enum class RecordingAudioSource { voice, system };
[[nodiscard]] RecordingAudioSource audioSourceForChannelCount(int channelCount);

// One audio track of the composition being mixed.
struct RecordingAudioTrack {
    int trackID = 0;
    int channelCount = 0;  // of the source stream; 0 when unknown
};

// The per-track gain and voice clean-up of the Studio's mix, and the mixes built from them. The
// mix itself is the player's (platform::PlayerAudioMix): per track ramps, then this stage,
// summed to 48 kHz stereo float; playback and every export pull that one mix.
namespace RecordingAudioGain {

// The gain of a recording track: master (NaN: 1, negative: 0, at most 2) times the track's
// own volume (NaN: 1, negative: 0, at most 2), at most 4.
[[nodiscard]] float trackGain(const RecordingAudioMix& mix, RecordingAudioSource source);

// Multiplies interleaved float samples by a gain moving from `from` to `to` across the buffer
// (the first frame gets from + step, the last `to`), each held to −1 … 1.
void applyGain(float* samples, int frames, int channels, float from, float to);

// The stage of one track: reads its level once per buffer and ramps from the last buffer's
// gain; with enhancement on, the voice enhancer does the gain. Audio thread only.
class State {
public:
    State(std::shared_ptr<platform::AudioLevel> level, bool enhancesVoice);
    void process(float* samples, int frames, int channels);
    [[nodiscard]] const VoiceEnhancer* enhancer() const { return m_enhancer.get(); }

private:
    std::shared_ptr<platform::AudioLevel> m_level;
    bool m_enhancesVoice;
    std::unique_ptr<VoiceEnhancer> m_enhancer;
    float m_lastGain;
};

// The stage as the player's mix runs it.
[[nodiscard]] std::shared_ptr<const platform::AudioTrackProcessor> makeStage(
    std::shared_ptr<platform::AudioLevel> level, bool enhancesVoice);

// Transition ramps times `base`, sorted by start; a ramp that overlaps one kept before it is
// dropped; times at or below 0 start at 0, on a 1/48000 s grid.
[[nodiscard]] std::vector<platform::VolumeRamp> transitionRamps(
    std::span<const RecordingTransitionAudioRamp> ramps, float base);

// The export mix: none when nothing would change the sound (all gains 1, no enhancement, no
// music, no effects track, no ramps). Music (9000) follows its level, effects (9001) the
// effects volume held to 0 … 1 (NaN: 0); a recording track gets the stage when it is enhanced
// or louder than 1, a plain level otherwise, then the transition ramps.
[[nodiscard]] std::optional<platform::PlayerAudioMix> audioMix(
    std::span<const RecordingAudioTrack> tracks, const RecordingAudioMix& mix,
    const std::optional<RecordingMusicLevel>& music,
    std::span<const RecordingTransitionAudioRamp> transitionRamps, double effectsVolume);

}  // namespace RecordingAudioGain

// The Studio player's mix: every recording track has a live level and the stage, so a volume
// change is a level write, not a new mix.
struct RecordingPlaybackAudioMix {
    platform::PlayerAudioMix audioMix;
    bool enhancesVoice = false;
    std::vector<std::pair<RecordingAudioSource, std::shared_ptr<platform::AudioLevel>>> levels;

    // None without tracks.
    [[nodiscard]] static std::optional<RecordingPlaybackAudioMix> make(
        std::span<const RecordingAudioTrack> tracks, const RecordingAudioMix& mix,
        const std::optional<RecordingMusicLevel>& music,
        std::span<const RecordingTransitionAudioRamp> transitionRamps, double effectsVolume);
    // Writes the track gain of every level; takes effect, ramped, at the next buffer.
    void update(double volume, double voiceVolume, double systemVolume) const;
};

}  // namespace studio
