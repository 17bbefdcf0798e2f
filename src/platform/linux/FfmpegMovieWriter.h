#pragma once

#include "platform/MovieWriter.h"

namespace platform {

// Writes movies through FFmpeg: H.264 by libx264 (fast preset, no B-frames), AAC by FFmpeg's
// own encoder, in a fragmented QuickTime file whose fragments begin at key frames at least
// `fragmentSeconds` apart. Each writer encodes on a thread of its own.
class FfmpegMovieWriterFactory final : public MovieWriterFactory {
public:
    std::expected<std::unique_ptr<MovieWriter>, MovieWriteError> create(
        const MovieWriterSettings& settings) override;
};

}  // namespace platform
