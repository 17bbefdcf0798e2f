#pragma once

#include "platform/MovieReader.h"

namespace platform {

// MovieReader backed by FFmpeg: FfmpegContainer opens and reads a file, FfmpegFrameDecoder
// decodes its pictures. Allows only the file protocol, so a crafted file (a
// playlist named .mov, say) can't send the reader out to the network.
class FfmpegMovieReader final : public MovieReader {
public:
    FfmpegMovieReader();

    [[nodiscard]] std::expected<MovieInfo, MovieError> probe(
        const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<QImage, MovieError> firstFrame(
        const std::filesystem::path& file, int maxPixelSize,
        const CancelCheck& isCancelled = {}) const override;
    [[nodiscard]] std::expected<std::unique_ptr<MovieFrameDecoder>, MovieError> openFrameDecoder(
        const std::filesystem::path& file, FrameDecoderOptions options,
        CancelCheck isCancelled = {}) const override;
};

}  // namespace platform
