#pragma once

#include "platform/MovieRemuxer.h"

namespace platform {

// The FFmpeg work behind remuxMovie() (same contract).
[[nodiscard]] std::expected<void, MovieRemuxError> ffmpegRemuxMovie(const std::filesystem::path& source,
                                                                    const std::filesystem::path& destination,
                                                                    MovieContainerType container,
                                                                    const std::function<bool()>& isCancelled);

}  // namespace platform
