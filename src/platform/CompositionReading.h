#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/MoviePlayer.h"
#include "platform/MovieReader.h"

namespace platform {

// The pictures of a player item in output time, upright, one after another as fast as they
// decode (an export's reader). Blocks while it decodes: one thread at a time.
class CompositionPictureReader {
public:
    virtual ~CompositionPictureReader() = default;
    [[nodiscard]] virtual bool hasVideo() const = 0;
    // The next picture with its output time; none at the end or where decoding fails.
    [[nodiscard]] virtual std::optional<MovieFrame> next() = 0;
};

// The one mix of a player item (every audio track at its edits, through the installed
// PlayerAudioMix, summed to AudioOutput's 48 kHz stereo float) pulled offline: the very code
// the player runs on its audio thread, so what an export writes is what playback plays.
class CompositionSoundReader {
public:
    virtual ~CompositionSoundReader() = default;
    [[nodiscard]] virtual bool hasAudio() const = 0;
    // Renders from `seconds` of the output on.
    virtual void seek(double seconds) = 0;
    // The next `frames` frames; silence where no edit plays and past the end.
    virtual void render(float* samples, int frames) = 0;
    // Takes effect at the next buffer.
    virtual void setMix(PlayerAudioMix mix) = 0;
};

// Opens movie files as assets and player items for offline reading. Reads on the calling
// thread; implementations hold no per-call state.
class CompositionReading {
public:
    virtual ~CompositionReading() = default;
    // A movie's tracks with their times and, for sound, channel counts. NotFound, Unreadable.
    [[nodiscard]] virtual std::expected<MovieAsset, MovieError> loadAsset(
        const std::filesystem::path& file) const = 0;
    // Seconds of the movie (its container's duration, else its longest track).
    [[nodiscard]] virtual std::expected<double, MovieError> duration(
        const std::filesystem::path& file) const = 0;
    [[nodiscard]] virtual std::unique_ptr<CompositionPictureReader> openPictures(
        const PlayerItem& item, FramePixelLayout layout) const = 0;
    [[nodiscard]] virtual std::unique_ptr<CompositionSoundReader> openSound(const PlayerItem& item) const = 0;
};

}  // namespace platform
