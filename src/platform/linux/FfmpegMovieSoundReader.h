#pragma once

#include "platform/MovieSoundReader.h"

namespace platform {

// MovieSoundReader over FFmpeg: one decoder per audio stream, each resampled to the asked
// format, summed block by block.
class FfmpegMovieSoundReader final : public MovieSoundReader {
public:
    [[nodiscard]] std::expected<void, MovieError> readMixedSound(
        const std::filesystem::path& file, int sampleRate, int channels,
        const Consumer& consume, Tracks tracks) const override;
    using MovieSoundReader::readMixedSound;
};

}  // namespace platform
