#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "motion/MotionSoundtrack.h"
#include "platform/MovieRemuxer.h"
#include "platform/MovieWriter.h"

namespace platform {
class AudioFileWriterFactory;
class MovieReader;
class MovieSoundReader;
}  // namespace platform

namespace motion {

// Why music couldn't be laid under a film. No case leaves a file behind.
struct MotionMixError {
    enum class Kind {
        noSound,      // "The music file has no sound in it."
        couldNotMix,  // "The music couldn't be added to the video."
        writeFailed,  // the music bed couldn't be written: with the writer's error
    };
    Kind kind = Kind::couldNotMix;
    std::optional<platform::MovieWriteError> writerError;

    bool operator==(const MotionMixError&) const = default;
};
std::string describe(const MotionMixError& error);

inline constexpr int kMotionMusicRate = 48000;  // the bed: 48 kHz stereo float

// The music level at `time` of a film `duration` long: `volume` (held to 0…1), rising over
// the first min(duration / 2, 0.4) s and falling over the last min(duration / 2, 1.5) s with
// `fades`.
float motionMusicLevel(double time, double duration, double volume, bool fades);

// The music bed of a film `duration` s long, made from a song read from its beginning: the song
// from `start` (held so at least 0.1 s remain) to its end, then from its beginning again,
// looped and cut at the film's end, at the level of motionMusicLevel(). It keeps only what the
// bed uses (the film's length from the start on, the song's beginning for the loop, its last
// 0.1 s for a start past its end), so an hour-long song costs what a short one does, and it
// says when the song need be read no further.
class MotionMusicBed {
public:
    MotionMusicBed(double duration, double start);

    // Takes the song's next `frames` frames (48 kHz stereo interleaved). False once the bed is
    // settled: the rest of the song is never used.
    bool append(const float* samples, int frames);
    // The song ended after the frames appended.
    void endSong();
    // Settled: the song was read far enough, or to its end.
    bool isComplete() const { return m_complete; }
    // The seconds of song read; the song's length once it ended.
    double songSeconds() const;
    // The bed, `frames` frames from `first` (interleaved), at `volume` with or without `fades`.
    // Call once the song is in.
    std::vector<float> samples(std::size_t first, std::size_t frames, double volume, bool fades) const;
    std::size_t frameCount() const { return m_bedFrames; }

private:
    const float* songFrame(std::size_t position) const;

    double m_duration = 0;
    std::size_t m_bedFrames = 0;
    std::size_t m_startFrame = 0;
    std::size_t m_read = 0;              // frames of song seen
    bool m_complete = false;
    std::size_t m_from = 0;              // where the first pass begins, once complete
    std::vector<float> m_head;           // song frames 0 … min(start, bed) − 1
    std::vector<float> m_tail;           // from the start on, at most the bed's length
    std::vector<float> m_recent;         // the last frames read (a 0.1 s window at least)
    std::size_t m_recentFirst = 0;       // the song frame m_recent begins with
};

// The whole bed of a film `duration` s long from `song` (48 kHz stereo interleaved), as
// MotionMusicBed makes it.
std::vector<float> motionMusicBed(std::span<const float> song, double duration, double volume,
                                  bool fades, double start);

struct MotionMixServices {
    const platform::MovieReader& movies;
    const platform::MovieSoundReader& sound;
    platform::AudioFileWriterFactory& audioFiles;
    std::function<std::expected<void, platform::MovieRemuxError>(
        const std::filesystem::path& movie, const std::filesystem::path& sound,
        const std::filesystem::path& destination)>
        replaceSound = platform::replaceMovieSound;
};

// A new MP4 ("Kestrel Capture Motion <random>.mp4" in the private temporary folder, the
// caller's) with the film's video copied as it is and the soundtrack's bed (AAC) under it. The
// bed ("Kestrel Capture Motion Music <random>.m4a") is always removed. Blocks: call it from a
// worker.
std::expected<std::filesystem::path, MotionMixError> mixMotionSoundtrack(
    const std::filesystem::path& video, const MotionSoundtrack& soundtrack, double volume,
    bool fades, double start, const MotionMixServices& services);

}  // namespace motion
