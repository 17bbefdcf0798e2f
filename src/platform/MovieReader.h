#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <QImage>
#include <QSize>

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

// One picture of a movie, upright, with the moment it is shown.
struct MovieFrame {
    QImage image;
    // Seconds from the start of the movie.
    double presentationTime = 0.0;
};

// The byte order of decoded pictures. `rgba` gives QImage::Format_RGBA8888; `bgra` gives
// QImage::Format_RGB32 (blue, green, red, 255 in memory), for writers that take that order.
enum class FramePixelLayout { rgba, bgra };

// Where and how large a frame decoder starts.
struct FrameDecoderOptions {
    // Seconds from the start of the movie; the first frame is the one on screen at that
    // moment (the last one at or before it), so it may come a little earlier.
    double startTime = 0.0;
    // The first frame may be up to this many seconds before startTime: a picture decoded inside
    // that span (as the key frame a seek lands on) is handed out at once instead of decoding on
    // to the start. For pictures of a moment where a nearby one serves as well, as a storyboard's.
    double earlierBy = 0.0;
    // Frames are scaled down so neither side exceeds this (aspect kept); 0 keeps the stored size.
    int maxPixelSize = 0;
    FramePixelLayout pixelLayout = FramePixelLayout::rgba;
};

// The size a frame of `stored` size is handed out at: scaled down so neither side exceeds
// `maxPixelSize`, aspect kept, sides rounded to the nearest pixel but at least 1; `stored`
// itself when it already fits or `maxPixelSize` is 0 or less.
[[nodiscard]] QSize fittedFrameSize(QSize stored, int maxPixelSize);

// Decodes one movie's pictures in presentation order, each upright (the track's rotation
// applied) and scaled as asked, with strictly increasing times. Blocks while it reads and
// decodes: use it from one worker thread at a time (MovieFrameStream does).
class MovieFrameDecoder {
public:
    virtual ~MovieFrameDecoder() = default;

    // The next frame; none at the end of the movie. A movie whose tail is cut off ends after
    // its last whole picture, as if that were its end. Cancelled when the decoder's cancel
    // check says so; Unreadable when the movie can't be decoded any further.
    [[nodiscard]] virtual std::expected<std::optional<MovieFrame>, MovieError> nextFrame() = 0;

    // Starts over at `startTime`, as if opened there with the same options otherwise; the
    // decoder and its picture memory are kept, so many scattered pictures of one movie cost
    // less than a decoder each. False when this decoder can't: open a new one.
    [[nodiscard]] virtual bool restartAt(double startTime) {
        (void)startTime;
        return false;
    }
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

    // The picture that stands for the movie: its cover picture when it carries one (a Motion
    // film's poster), else the first picture of the first video track, decoded and shown
    // upright (the track's rotation applied); scaled down so neither side exceeds
    // `maxPixelSize` (aspect kept; 0 keeps the stored size). NoVideoTrack for a movie without
    // video; Unreadable when no frame decodes, as in a recording cut off before its first
    // picture was written.
    [[nodiscard]] virtual std::expected<QImage, MovieError> firstFrame(
        const std::filesystem::path& file, int maxPixelSize,
        const CancelCheck& isCancelled = {}) const = 0;

    // Opens the first video track for decoding from `options.startTime`. Fails as
    // firstFrame() does (NotFound, Unreadable, NoVideoTrack, Cancelled). The decoder asks
    // `isCancelled` between its steps, on the thread that calls it, for as long as it lives.
    [[nodiscard]] virtual std::expected<std::unique_ptr<MovieFrameDecoder>, MovieError>
    openFrameDecoder(const std::filesystem::path& file, FrameDecoderOptions options,
                     CancelCheck isCancelled = {}) const = 0;
};

}  // namespace platform
