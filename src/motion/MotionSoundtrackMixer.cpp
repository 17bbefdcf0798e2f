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

namespace {

constexpr auto kLeftAfterStartFrames = std::size_t(kLeftAfterStart * kMotionMusicRate);
// The bed is handed to the writer this many frames at a time.
constexpr std::size_t kBedChunkFrames = kMotionMusicRate;

std::size_t framesIn(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? std::size_t(std::llround(seconds * kMotionMusicRate)) : 0;
}

void appendFrames(std::vector<float>& to, const float* samples, std::size_t frames) {
    to.insert(to.end(), samples, samples + frames * kChannels);
}

}  // namespace

MotionMusicBed::MotionMusicBed(double duration, double start)
    : m_duration(duration), m_bedFrames(framesIn(duration)), m_startFrame(framesIn(start)) {}

bool MotionMusicBed::append(const float* samples, int count) {
    if (m_complete) return false;
    const auto frames = std::size_t(std::max(count, 0));
    const std::size_t first = m_read;
    m_read += frames;
    // The song's beginning, for the passes after the first.
    const std::size_t headEnd = std::min(m_startFrame, m_bedFrames);
    if (first < headEnd) appendFrames(m_head, samples, std::min(frames, headEnd - first));
    // The first pass, from the start on.
    const std::size_t tailEnd = m_startFrame + m_bedFrames;
    if (m_read > m_startFrame && first < tailEnd) {
        const std::size_t from = std::max(first, m_startFrame);
        appendFrames(m_tail, samples + (from - first) * kChannels, std::min(m_read, tailEnd) - from);
    }
    // The song's end so far: the first pass of a start past the end plays its last 0.1 s.
    appendFrames(m_recent, samples, frames);
    const std::size_t recentFrames = m_recent.size() / kChannels;
    if (recentFrames > 2 * kLeftAfterStartFrames) {
        const std::size_t drop = recentFrames - kLeftAfterStartFrames;
        m_recent.erase(m_recent.begin(), m_recent.begin() + std::ptrdiff_t(drop * kChannels));
        m_recentFirst += drop;
    }
    // Far enough that the song's end can't move the start, and the first pass is whole.
    if (m_read >= m_startFrame + std::max(m_bedFrames, kLeftAfterStartFrames)) {
        m_complete = true;
        m_from = m_startFrame;
        m_head.clear();  // the first pass covers the whole bed
        m_head.shrink_to_fit();
        m_recent.clear();
        m_recent.shrink_to_fit();
        return false;
    }
    return true;
}

void MotionMusicBed::endSong() {
    if (m_complete) return;
    m_complete = true;
    if (m_read == 0) return;
    // At least 0.1 s of song remains after the start, which is held to the song's last frame.
    m_from = std::min({m_startFrame, m_read > kLeftAfterStartFrames ? m_read - kLeftAfterStartFrames : 0,
                       m_read - 1});
}

double MotionMusicBed::songSeconds() const { return double(m_read) / kMotionMusicRate; }

const float* MotionMusicBed::songFrame(std::size_t position) const {
    if (position >= m_startFrame && position - m_startFrame < m_tail.size() / kChannels)
        return &m_tail[(position - m_startFrame) * kChannels];
    if (position < m_head.size() / kChannels) return &m_head[position * kChannels];
    if (position >= m_recentFirst && position - m_recentFirst < m_recent.size() / kChannels)
        return &m_recent[(position - m_recentFirst) * kChannels];
    return nullptr;  // never reached: every frame a bed plays is kept
}

std::vector<float> MotionMusicBed::samples(std::size_t first, std::size_t frames, double volume,
                                           bool fades) const {
    frames = first < m_bedFrames ? std::min(frames, m_bedFrames - first) : 0;
    std::vector<float> out(frames * kChannels, 0.0f);
    if (!m_complete || m_read == 0) return out;
    // A song that ended is as long as what was read; one settled early never wraps in the bed.
    const std::size_t songFrames = m_read;
    const std::size_t firstPass = songFrames - m_from;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t frame = first + i;
        const std::size_t position =
            frame < firstPass ? m_from + frame : (frame - firstPass) % songFrames;
        const float* sample = songFrame(position);
        if (!sample) continue;
        const float level = motionMusicLevel(double(frame) / kMotionMusicRate, m_duration, volume, fades);
        for (int c = 0; c < kChannels; ++c) out[i * kChannels + std::size_t(c)] = sample[c] * level;
    }
    return out;
}

std::vector<float> motionMusicBed(std::span<const float> song, double duration, double volume,
                                  bool fades, double start) {
    MotionMusicBed bed(duration, start);
    if (bed.append(song.data(), int(song.size() / kChannels))) bed.endSong();
    return bed.samples(0, bed.frameCount(), volume, fades);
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

    const double length = movie->duration.value_or(0);
    if (!(length > 0)) return std::unexpected(noSound);
    // Only what the bed uses is kept, and the song is read no further than that.
    MotionMusicBed bed(length, start);
    const auto read = services.sound.readMixedSound(
        soundtrack.url, kMotionMusicRate, kChannels,
        [&](const float* samples, int frames) { return bed.append(samples, frames); },
        platform::MovieSoundReader::Tracks::first);
    if (read) {
        bed.endSong();
    } else if (!(read.error() == platform::MovieError::Cancelled && bed.isComplete())) {
        return std::unexpected(noSound);
    }
    if (bed.songSeconds() <= kShortestSong) return std::unexpected(noSound);

    auto bedFile = foundation::makeTempFile("Kestrel Capture Motion Music ", ".m4a");
    if (!bedFile) return std::unexpected(couldNotMix);
    const RemovedAtEnd removeBed{*bedFile};
    platform::AudioFileSettings settings;
    settings.file = *bedFile;
    settings.sampleRate = kMotionMusicRate;
    settings.channelCount = kChannels;
    auto writer = services.audioFiles.create(settings);
    if (!writer) return std::unexpected(MotionMixError{MixKind::writeFailed, writer.error()});
    for (std::size_t first = 0; first < bed.frameCount(); first += kBedChunkFrames) {
        if (auto appended = (*writer)->append(bed.samples(first, kBedChunkFrames, volume, fades)); !appended) {
            (*writer)->cancel();
            return std::unexpected(MotionMixError{MixKind::writeFailed, appended.error()});
        }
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
