#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CompositionReading.h"
#include "platform/MoviePlayer.h"
#include "platform/TimeStretcher.h"
#include "platform/linux/FfmpegAudioDecoder.h"

namespace platform {

// The sound of a player item in output time: every audio track of the composition (or of the
// file) decoded, sped up or slowed down to its edits at its own pitch, and mixed at
// AudioOutput's rate and channel count through the installed mix. Reads and decodes on the
// thread that renders (the audio thread); only setMix() is for another thread.
class CompositionAudioReader final : public CompositionSoundReader {
public:
    explicit CompositionAudioReader(const PlayerItem& item);
    ~CompositionAudioReader() override;

    [[nodiscard]] bool hasAudio() const override { return !m_tracks.empty(); }
    // Renders from `seconds` of the output on.
    void seek(double seconds) override;
    // Opens what the first buffer after a seek reads, so the audio thread needn't.
    void prepare();
    // The next `frames` frames of the mix; silence where no edit plays and past the end.
    void render(float* samples, int frames) override;
    // Any thread: takes effect at the next buffer.
    void setMix(PlayerAudioMix mix) override;

private:
    struct Track;
    void renderTrack(Track& track, float* samples, int frames);
    void openEdit(Track& track, std::size_t index, std::int64_t cursor);

    std::vector<std::unique_ptr<Track>> m_tracks;
    std::int64_t m_position = 0;  // output frames from the start
    std::atomic<std::shared_ptr<const PlayerAudioMix>> m_mix;
    std::vector<float> m_scratch;
};

}  // namespace platform
