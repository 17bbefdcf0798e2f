#pragma once

#include "platform/MovieAssetProbe.h"

namespace platform {

// Movie facts through FFmpeg's demuxer; keeps no state, so any thread may use it.
class FfmpegMovieAssetProbe final : public MovieAssetProbe {
public:
    [[nodiscard]] std::expected<MovieAssetFacts, MovieError> probeAsset(
        const std::filesystem::path& file) const override;
};

}  // namespace platform
