#pragma once

#include <QRect>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace platform {

enum class MovieWriteError {
    CannotCreate,         // the file could not be made (no folder, no permission)
    EncoderUnavailable,   // the codec or container is missing from this system
    WriteFailed,          // the encoder or the file refused data while recording
    DiskFull,             // no space left on the volume
};

// A sentence for the user, e.g. "The disk is full, so the recording stopped."
std::string_view describe(MovieWriteError error);

// How a finished movie (an export) is encoded and stored instead of a recording's fragments.
struct MovieExportEncoding {
    enum class Codec { h264, hevc };
    enum class Container { quickTime, mpeg4 };
    // `full`: key frames at least every 2 s, frame reordering, H.264 High profile with CABAC,
    // BT.709 colour tags. `basic`: rate and size only. The writer falls back from full to
    // basic itself when the encoder refuses full.
    enum class Settings { full, basic };

    Codec codec = Codec::h264;
    Container container = Container::quickTime;
    Settings settings = Settings::full;
    // The movie's index at the front of the file, so it can play while it downloads.
    bool optimizeForNetworkUse = false;
    // x264 and x265 speed preset.
    std::string preset = "ultrafast";
};

// What a new movie holds: one H.264 video track, and an AAC track for each audio entry, in
// that order. Written as a fragmented QuickTime movie, so what was written before a crash or a
// full disk stays readable; an export (`exportEncoding`) is written whole instead.
struct MovieWriterSettings {
    struct AudioTrack {
        int sampleRate = 48000;
        int channelCount = 2;
        int bitRate = 192000;
        // Asked when the encoder refuses `bitRate`; none: fail.
        std::optional<int> fallbackBitRate;
    };

    std::filesystem::path file;
    int width = 0;
    int height = 0;
    std::int64_t videoBitRate = 0;
    int expectedFrameRate = 60;
    int keyFrameInterval = 60;
    // Fragments are cut at the first key frame after this many seconds.
    double fragmentSeconds = 2;
    std::vector<AudioTrack> audioTracks;
    std::optional<MovieExportEncoding> exportEncoding;
};

// One movie being written. Times are seconds from the movie's start and must grow within a
// track. Video frames are queued for an encoder that works on its own thread; a writer never
// blocks for it, so a caller asks isReadyForVideo() first and drops a frame when it is busy.
// Use from one thread at a time.
class MovieWriter {
public:
    virtual ~MovieWriter() = default;

    // Whether the encoder's queue has room for another frame.
    [[nodiscard]] virtual bool isReadyForVideo() const = 0;
    // `frame` is BGRA (QImage::Format_RGB32 or ARGB32) at the movie's size.
    [[nodiscard]] virtual std::expected<void, MovieWriteError> appendVideo(const QImage& frame,
                                                                         double time) = 0;
    // What an export frame shares with the frames appended before it: outside `changing` its
    // pixels are those of every earlier frame appended with the same `key` (not 0).
    struct RepeatedPixels {
        std::uint64_t key = 0;
        QRect changing;
    };
    // appendVideo, told what `frame` repeats, so the part of the encoder's picture that stays
    // the same may be left as it was. A writer that can't use it appends the whole frame.
    [[nodiscard]] virtual std::expected<void, MovieWriteError> appendRepeatingVideo(const QImage& frame, double time,
                                                                                  const RepeatedPixels& repeated)
    {
        (void)repeated;
        return appendVideo(frame, time);
    }
    // Interleaved float samples for audio track `track`, its first sample shown at `time`.
    // The track's sound is held to these times: a gap is filled with silence and an overlap
    // dropped, once they pass 10 ms.
    [[nodiscard]] virtual std::expected<void, MovieWriteError> appendAudio(
        int track, std::span<const float> samples, double time) = 0;
    // The movie pauses at `time`: everything appended so far is encoded and written to the disk
    // as whole fragments, the last frame lasting until `time`, so a program killed while paused
    // leaves all of it readable (but for the last sound the sound encoder holds, some tens of
    // milliseconds, which only comes out when its stream ends). Appending goes on after it with the frames after the pause,
    // the first of them a key frame. Returns at once: the work is done in turn with the
    // appends. An export, written whole, ignores it.
    virtual void flushAtPause(double time) { (void)time; }
    // The first failure of the encoder or the file, once it happened (also while queued
    // frames were being encoded); it stays the same from then on.
    [[nodiscard]] virtual std::optional<MovieWriteError> failure() const = 0;
    // Encodes what is queued, lets the last frame last until `endTime` (when later) and closes
    // the file. Blocks until the file is complete.
    [[nodiscard]] virtual std::expected<void, MovieWriteError> finish(
        std::optional<double> endTime) = 0;
    // Stops at once and deletes the file.
    virtual void cancel() = 0;
    // After a finish that failed because the file refused data (a full disk): how many seconds
    // of the movie the file keeps, whole, up to its last complete fragment. None otherwise.
    [[nodiscard]] virtual std::optional<double> keptDuration() const { return std::nullopt; }
    // An export whose encoder refused the full settings was set up with the basic ones.
    [[nodiscard]] virtual bool usesBasicVideoSettings() const { return false; }
};

// Makes movie writers; the recorder takes one so tests can hand in a fake.
class MovieWriterFactory {
public:
    virtual ~MovieWriterFactory() = default;
    // Creates the file (replacing any there) and its tracks.
    [[nodiscard]] virtual std::expected<std::unique_ptr<MovieWriter>, MovieWriteError> create(
        const MovieWriterSettings& settings) = 0;
};

}  // namespace platform
