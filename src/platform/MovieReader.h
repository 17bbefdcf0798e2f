#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include <QImage>

namespace platform {

enum class MovieError { NotFound, Unreadable, NoVideoTrack, Cancelled };

// A sentence for the user, e.g. "The movie couldn’t be read."
std::string_view describe(MovieError error);

// What a movie file holds, as the rest of the program sees it.
struct MovieInfo {
    // The first video track's size as it is shown, i.e. after its rotation (so a portrait phone
    // clip stored as 1920 x 1080 with a quarter turn reads 1080 x 1920). 0 x 0 without video.
    int pixelWidth = 0;
    int pixelHeight = 0;
    // Seconds; absent when the file doesn't say, or says something not finite or not > 0.
    std::optional<double> duration;
    bool hasVideo = false;
    bool hasAudio = false;

    friend bool operator==(const MovieInfo&, const MovieInfo&) = default;
};

// The one place the program reads movies: recordings, imports and recovered fragments of an
// interrupted recording. Reads the file on the calling thread, so callers with a model to keep
// responsive call it from a SerialQueue. Implementations hold no per-call state and may be
// used from several threads at once.
class MovieReader {
public:
    virtual ~MovieReader() = default;

    // Reads the file's header and tracks. A file that doesn't exist is NotFound; one that
    // exists but isn't a movie we can open (or holds neither video nor audio) is Unreadable.
    // A movie without video is not an error here: it reports hasVideo false.
    [[nodiscard]] virtual std::expected<MovieInfo, MovieError> probe(
        const std::filesystem::path& file) const = 0;

    // Asked between decoding steps; true stops the work with MovieError::Cancelled.
    using CancelCheck = std::function<bool()>;

    // The first picture of the first video track, decoded and shown upright (the track's
    // rotation applied), scaled down so neither side exceeds `maxPixelSize` (aspect kept; 0
    // keeps the stored size). NoVideoTrack for a movie without video; Unreadable when no frame
    // decodes, as in a recording cut off before its first picture was written.
    [[nodiscard]] virtual std::expected<QImage, MovieError> firstFrame(
        const std::filesystem::path& file, int maxPixelSize,
        const CancelCheck& isCancelled = {}) const = 0;
};

}  // namespace platform
