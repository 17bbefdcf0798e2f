#pragma once

#include <expected>
#include <filesystem>
#include <functional>

#include "platform/MovieReader.h"

namespace platform {

// Reads the sound of a movie with all its audio tracks mixed (summed) into one stream at the
// rate and channel count asked for, for overviews such as a waveform. Reads on the calling
// thread: call it from a worker. Implementations hold no per-call state.
class MovieSoundReader {
public:
    virtual ~MovieSoundReader() = default;

    // Gets each run of interleaved float samples in order; false stops the read, which then
    // fails with Cancelled.
    using Consumer = std::function<bool(const float* samples, int frames)>;

    // Which audio tracks are read: all of them summed, or the first alone (a song's music,
    // where further tracks are other languages or commentary).
    enum class Tracks { all, first };

    // NotFound for a missing file; Unreadable for one that can't be read to its end or holds
    // no sound.
    [[nodiscard]] virtual std::expected<void, MovieError> readMixedSound(
        const std::filesystem::path& file, int sampleRate, int channels,
        const Consumer& consume, Tracks tracks) const = 0;
    [[nodiscard]] std::expected<void, MovieError> readMixedSound(
        const std::filesystem::path& file, int sampleRate, int channels,
        const Consumer& consume) const {
        return readMixedSound(file, sampleRate, channels, consume, Tracks::all);
    }
};

}  // namespace platform
