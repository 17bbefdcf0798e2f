#pragma once

#include "platform/MovieRemuxer.h"

namespace platform {

// The FFmpeg work behind remuxMovie() (same contract).
[[nodiscard]] std::expected<void, MovieRemuxError> ffmpegRemuxMovie(const std::filesystem::path& source,
                                                                    const std::filesystem::path& destination,
                                                                    MovieContainerType container,
                                                                    const std::function<bool()>& isCancelled);

// The FFmpeg work behind replaceMovieSound() (same contract).
[[nodiscard]] std::expected<void, MovieRemuxError> ffmpegReplaceMovieSound(const std::filesystem::path& movie,
                                                                           const std::filesystem::path& sound,
                                                                           const std::filesystem::path& destination);

// The FFmpeg work behind setMovieCover() (same contract).
[[nodiscard]] std::expected<void, MovieRemuxError> ffmpegSetMovieCover(const std::filesystem::path& movie,
                                                                       const QImage& cover,
                                                                       const std::filesystem::path& destination);

}  // namespace platform
