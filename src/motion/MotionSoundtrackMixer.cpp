#include "motion/MotionSoundtrackMixer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "foundation/TempFolder.h"
#include "platform/AudioFileWriter.h"
#include "platform/MovieReader.h"
#include "platform/MovieSoundReader.h"

namespace motion {

namespace {

constexpr int kChannels = 2;
constexpr double kShortestSong = 0.05;
constexpr double kLeftAfterStart = 0.1;

using MixKind = MotionMixError::Kind;

double mixClamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// Removes the file when the mix ends, whichever way.
struct RemovedAtEnd {
    std::filesystem::path file;
    ~RemovedAtEnd() {
        std::error_code ignored;
        if (!file.empty()) std::filesystem::remove(file, ignored);
    }
};

}  // namespace

std::string describe(const MotionMixError& error) {
    switch (error.kind) {
    case MixKind::noSound:
        return "The music file has no sound in it.";
    case MixKind::writeFailed:
        if (error.writerError) return std::string(platform::describe(*error.writerError));
        break;
    case MixKind::couldNotMix:
        break;
    }
    return "The music couldn't be added to the video.";
}

float motionMusicLevel(double time, double duration, double volume, bool fades) {
    const double v = std::isfinite(volume) ? mixClamp01(volume) : 0;
    if (!fades || !(duration > 0)) return float(v);
    const double fadeIn = std::min(0.5 * duration, 0.4);
    const double fadeOut = std::min(0.5 * duration, 1.5);
    return float(v * std::min(mixClamp01(time / fadeIn), mixClamp01((duration - time) / fadeOut)));
}

std::vector<float> motionMusicBed(std::span<const float> song, double duration, double volume,
                                  bool fades, double start) {
    const std::size_t songFrames = song.size() / kChannels;
    const auto bedFrames = std::size_t(std::max(0.0, std::round(duration * kMotionMusicRate)));
    std::vector<float> bed(bedFrames * kChannels, 0.0f);
    if (songFrames == 0) return bed;
    const double songSeconds = double(songFrames) / kMotionMusicRate;
    const double offset =
        std::min(std::max(std::isfinite(start) ? start : 0.0, 0.0),
                 std::max(songSeconds - kLeftAfterStart, 0.0));
    std::size_t from = std::min(songFrames - 1, std::size_t(std::llround(offset * kMotionMusicRate)));
    for (std::size_t frame = 0; frame < bedFrames; ++frame) {
        const float level =
            motionMusicLevel(double(frame) / kMotionMusicRate, duration, volume, fades);
        for (int c = 0; c < kChannels; ++c)
            bed[frame * kChannels + c] = song[from * kChannels + c] * level;
        if (++from == songFrames) from = 0;  // every later pass from the song's start
    }
    return bed;
}

std::expected<std::filesystem::path, MotionMixError> mixMotionSoundtrack(
    const std::filesystem::path& video, const MotionSoundtrack& soundtrack, double volume,
    bool fades, double start, const MotionMixServices& services) {
    const MotionMixError couldNotMix{MixKind::couldNotMix, std::nullopt};
    const MotionMixError noSound{MixKind::noSound, std::nullopt};
    const auto movie = services.movies.probe(video);
    if (!movie || !movie->hasVideo) return std::unexpected(couldNotMix);
    const auto music = services.movies.probe(soundtrack.url);
    if (!music || !music->hasAudio) return std::unexpected(noSound);

    std::vector<float> song;
    const auto read = services.sound.readMixedSound(
        soundtrack.url, kMotionMusicRate, kChannels, [&](const float* samples, int frames) {
            song.insert(song.end(), samples, samples + std::size_t(frames) * kChannels);
            return true;
        });
    if (!read) return std::unexpected(noSound);
    const double songSeconds = double(song.size() / kChannels) / kMotionMusicRate;
    const double length = movie->duration.value_or(0);
    if (songSeconds <= kShortestSong || !(length > 0)) return std::unexpected(noSound);

    const std::vector<float> bed = motionMusicBed(song, length, volume, fades, start);
    auto bedFile = foundation::makeTempFile("Kestrel Capture Motion Music ", ".m4a");
    if (!bedFile) return std::unexpected(couldNotMix);
    const RemovedAtEnd removeBed{*bedFile};
    platform::AudioFileSettings settings;
    settings.file = *bedFile;
    settings.sampleRate = kMotionMusicRate;
    settings.channelCount = kChannels;
    auto writer = services.audioFiles.create(settings);
    if (!writer) return std::unexpected(MotionMixError{MixKind::writeFailed, writer.error()});
    if (auto appended = (*writer)->append(bed); !appended) {
        (*writer)->cancel();
        return std::unexpected(MotionMixError{MixKind::writeFailed, appended.error()});
    }
    if (auto finished = (*writer)->finish(); !finished)
        return std::unexpected(MotionMixError{MixKind::writeFailed, finished.error()});

    auto output = foundation::makeTempFile("Kestrel Capture Motion ", ".mp4");
    if (!output) return std::unexpected(couldNotMix);
    if (!services.replaceSound(video, *bedFile, *output)) {
        std::error_code ignored;
        std::filesystem::remove(*output, ignored);
        return std::unexpected(couldNotMix);
    }
    return *output;
}

}  // namespace motion
