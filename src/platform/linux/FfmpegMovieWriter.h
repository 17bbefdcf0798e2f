#pragma once

#include "platform/MovieWriter.h"

namespace platform {

// Writes movies through FFmpeg: H.264 by libx264 (fast preset, no B-frames), AAC by FFmpeg's
// own encoder, in a fragmented QuickTime file whose fragments begin at key frames at least
// `fragmentSeconds` apart, and end at each pause too. Each writer encodes on a thread of its own.
class FfmpegMovieWriterFactory final : public MovieWriterFactory {
public:
    std::expected<std::unique_ptr<MovieWriter>, MovieWriteError> create(
        const MovieWriterSettings& settings) override;
};

// What an FFmpeg write error means to the caller: no room left (a full disk, a quota or a file
// size limit) or any other failure.
MovieWriteError movieWriteErrorFor(int averror);

}  // namespace platform
