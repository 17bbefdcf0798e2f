#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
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

// The bed of a film `duration` s long from `song` (48 kHz stereo interleaved): the song from
// `start` (held so at least 0.1 s remain) to its end, then from its beginning again, looped and
// cut at the film's end, at the level of motionMusicLevel().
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
