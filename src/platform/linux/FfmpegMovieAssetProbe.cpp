#include "platform/linux/FfmpegMovieAssetProbe.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/linux/FfmpegContainer.h"

namespace platform {

namespace {

std::int64_t probeTicksOf(std::int64_t value, AVRational base) {
    if (value == AV_NOPTS_VALUE || base.den == 0) return 0;
    return compositionTicks(static_cast<double>(value) * av_q2d(base));
}

}  // namespace

std::expected<MovieAssetFacts, MovieError> FfmpegMovieAssetProbe::probeAsset(const std::filesystem::path& file) const {
    auto movie = FfmpegContainer::open(file);
    if (!movie) return std::unexpected(movie.error());
    const auto info = movie->info();
    if (!info) return std::unexpected(info.error());
    if (!info->duration) return std::unexpected(MovieError::Unreadable);

    MovieAssetFacts facts;
    facts.asset.file = file;
    facts.duration = *info->duration;
    facts.naturalWidth = info->pixelWidth;
    facts.naturalHeight = info->pixelHeight;
    const int video = movie->videoTrackIndex();
    const AVFormatContext* format = movie->format();
    const std::int64_t whole = compositionTicks(facts.duration);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        const bool isVideo = static_cast<int>(i) == video;
        const bool isAudio = codec->codec_type == AVMEDIA_TYPE_AUDIO;
        if (!isVideo && !isAudio) continue;
        MovieAssetTrack track;
        track.file = file;
        track.stream = static_cast<int>(i);
        track.trackID = stream->id > 0 ? stream->id : static_cast<int>(i) + 1;
        track.kind = isVideo ? MovieTrackKind::video : MovieTrackKind::audio;
        track.start = std::max<std::int64_t>(0, probeTicksOf(stream->start_time, stream->time_base));
        // No track outlasts the movie as it can be read (one cut off lists more than it holds).
        const std::int64_t length = probeTicksOf(stream->duration, stream->time_base);
        track.duration = length > 0 ? std::min(length, whole) : whole;
        track.quarterTurns = isVideo ? uprightQuarterTurns(*stream) : 0;
        facts.asset.tracks.push_back(track);
        facts.channels.push_back(isAudio ? std::max(0, codec->ch_layout.nb_channels) : 0);
    }
    return facts;
}

}  // namespace platform
