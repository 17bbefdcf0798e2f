#pragma once

#include <expected>
#include <filesystem>
#include <functional>

class QImage;

namespace platform {

// The two movie containers a finished movie moves between.
enum class MovieContainerType { mov, mp4 };

enum class MovieRemuxError {
    unsupported,  // the source can't be read, or a track can't go into the target container
    writeFailed,  // the destination couldn't be written
    cancelled,
};

// Rewrites a movie into the other container without re-encoding: every video, sound and
// subtitle sample is copied as it is, with the tracks' timing, rotation and metadata. An MP4
// gets its index at the front (for playback while downloading) and HEVC is tagged "hvc1" in
// both. Data tracks (time codes) are left out. Works on the calling thread (a worker); the
// check is asked between samples. On failure the destination does not exist.
[[nodiscard]] std::expected<void, MovieRemuxError> remuxMovie(const std::filesystem::path& source,
                                                              const std::filesystem::path& destination,
                                                              MovieContainerType container,
                                                              const std::function<bool()>& isCancelled = {});

// Writes `destination` (MP4, index in front) with the first video track of `movie` and the
// first sound track of `sound`, both copied sample for sample without re-encoding; sound past
// the movie's video is left out, and any sound of `movie` too. Works on the calling thread (a
// worker). On failure the destination does not exist.
[[nodiscard]] std::expected<void, MovieRemuxError> replaceMovieSound(const std::filesystem::path& movie,
                                                                     const std::filesystem::path& sound,
                                                                     const std::filesystem::path& destination);

// Writes `destination` (MP4, index in front) with every track of `movie` copied sample for
// sample and `cover` as its cover picture (a JPEG), in place of any it had: what a file
// manager, a player and the Library show for the movie before it plays. Works on the calling
// thread (a worker). On failure the destination does not exist.
[[nodiscard]] std::expected<void, MovieRemuxError> setMovieCover(const std::filesystem::path& movie,
                                                                 const QImage& cover,
                                                                 const std::filesystem::path& destination);

}  // namespace platform
