#include "platform/linux/FfmpegCompositionReading.h"

#include <sched.h>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/linux/CompositionAudioReader.h"
#include "platform/linux/CompositionVideoReader.h"
#include "platform/linux/FfmpegContainer.h"

namespace platform {

namespace {

// One decoding thread fewer than the cores this process may run on, at least one: the export
// that reads the pictures keeps the other cores busy drawing and encoding, and each decoding
// thread holds pictures of its own (FFmpeg's own choice would be one more than the cores).
int pictureDecoderThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::max(1, cores - 1);
}

std::int64_t ticksOf(std::int64_t value, AVRational base)
{
    if (value == AV_NOPTS_VALUE) return 0;
    return av_rescale_q(value, base, AVRational{1, int(kCompositionTimescale)});
}

}  // namespace

std::expected<MovieAsset, MovieError> FfmpegCompositionReading::loadAsset(const std::filesystem::path& file) const
{
    auto movie = FfmpegContainer::open(file);
    if (!movie) return std::unexpected(movie.error());
    const AVFormatContext& format = *movie->format();
    MovieAsset asset;
    asset.file = file;
    const int video = movie->videoTrackIndex();
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const auto type = stream.codecpar->codec_type;
        const bool isVideo = int(i) == video;
        if (!isVideo && type != AVMEDIA_TYPE_AUDIO) continue;
        MovieAssetTrack track;
        track.file = file;
        track.stream = int(i);
        track.trackID = stream.id > 0 ? stream.id : int(i) + 1;
        track.kind = isVideo ? MovieTrackKind::video : MovieTrackKind::audio;
        track.start = std::max<std::int64_t>(0, ticksOf(stream.start_time, stream.time_base));
        track.duration = stream.duration != AV_NOPTS_VALUE
                             ? ticksOf(stream.duration, stream.time_base)
                             : ticksOf(format.duration, AV_TIME_BASE_Q);
        if (isVideo) track.quarterTurns = uprightQuarterTurns(stream);
        else track.channelCount = stream.codecpar->ch_layout.nb_channels;
        asset.tracks.push_back(std::move(track));
    }
    return asset;
}

std::expected<double, MovieError> FfmpegCompositionReading::duration(const std::filesystem::path& file) const
{
    auto movie = FfmpegContainer::open(file);
    if (!movie) return std::unexpected(movie.error());
    auto info = movie->info();
    if (!info) return std::unexpected(info.error());
    return info->duration.value_or(0.0);
}

std::unique_ptr<CompositionPictureReader> FfmpegCompositionReading::openPictures(const PlayerItem& item,
                                                                                FramePixelLayout layout) const
{
    const int threads = m_decoderThreads > 0 ? m_decoderThreads : pictureDecoderThreads();
    auto reader = std::make_unique<CompositionVideoReader>(item, threads, layout);
    reader->seek(0);
    return reader;
}

std::unique_ptr<CompositionSoundReader> FfmpegCompositionReading::openSound(const PlayerItem& item) const
{
    return std::make_unique<CompositionAudioReader>(item);
}

}  // namespace platform
