#include "platform/linux/FfmpegMovieReader.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

namespace platform {

namespace {

struct FormatContextCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;

// Cover art in an .m4a shows up as a one-picture video stream; it isn't the movie's video.
bool isVideoTrack(const AVStream& stream)
{
    return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO
        && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

std::optional<double> positiveSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return std::nullopt;
    return seconds;
}

std::optional<double> streamSeconds(const AVStream& stream)
{
    if (stream.duration == AV_NOPTS_VALUE)
        return std::nullopt;
    return positiveSeconds(static_cast<double>(stream.duration) * av_q2d(stream.time_base));
}

// The container's duration, else the video track's, else the longest track's. A fragmented
// recording that was cut off has no container duration; stream info estimates the tracks'.
std::optional<double> movieDuration(const AVFormatContext& format, const AVStream* video)
{
    if (format.duration != AV_NOPTS_VALUE) {
        if (auto seconds = positiveSeconds(static_cast<double>(format.duration) / AV_TIME_BASE))
            return seconds;
    }
    if (video) {
        if (auto seconds = streamSeconds(*video))
            return seconds;
    }
    std::optional<double> longest;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        auto seconds = streamSeconds(*format.streams[i]);
        if (seconds && (!longest || *seconds > *longest))
            longest = seconds;
    }
    return longest;
}

// The stream's 3x3 display matrix (16.16 fixed point, row-major), or null without one.
const std::int32_t* displayMatrix(const AVStream& stream)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    // FFmpeg 6.1 moved a stream's side data into its codec parameters.
    const AVPacketSideData* sideData = av_packet_side_data_get(stream.codecpar->coded_side_data,
                                                               stream.codecpar->nb_coded_side_data,
                                                               AV_PKT_DATA_DISPLAYMATRIX);
    if (!sideData || sideData->size < 9 * sizeof(std::int32_t))
        return nullptr;
    return reinterpret_cast<const std::int32_t*>(sideData->data);
#else
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(std::int32_t))
        return nullptr;
    return reinterpret_cast<const std::int32_t*>(data);
#endif
}

// The natural size put through the track's transform: (|a·w + c·h|, |b·w + d·h|), where the
// transform's a, b, c, d are the matrix's m[0], m[1], m[3], m[4]. A quarter turn swaps width
// and height; a flip leaves them.
void applyDisplaySize(const AVStream& video, MovieInfo& info)
{
    const double width = video.codecpar->width;
    const double height = video.codecpar->height;
    const std::int32_t* m = displayMatrix(video);
    if (!m) {
        info.pixelWidth = video.codecpar->width;
        info.pixelHeight = video.codecpar->height;
        return;
    }
    constexpr double kOne = 65536.0;
    const double a = m[0] / kOne;
    const double b = m[1] / kOne;
    const double c = m[3] / kOne;
    const double d = m[4] / kOne;
    info.pixelWidth = static_cast<int>(std::fabs(a * width + c * height));
    info.pixelHeight = static_cast<int>(std::fabs(b * width + d * height));
}

MovieError openFailure(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::exists(file, error) ? MovieError::Unreadable : MovieError::NotFound;
}

}  // namespace

FfmpegMovieReader::FfmpegMovieReader()
{
    // FFmpeg logs warnings about every odd file to stderr; only real errors are worth seeing.
    static const bool quietened = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)quietened;
}

std::expected<MovieInfo, MovieError> FfmpegMovieReader::probe(
    const std::filesystem::path& file) const
{
    // The "file:" prefix keeps a name like "take:2.mov" from being read as a protocol.
    const std::string url = "file:" + file.string();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* rawContext = nullptr;  // freed by avformat_open_input when it fails
    const int opened = avformat_open_input(&rawContext, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return std::unexpected(openFailure(file));
    FormatContext context(rawContext);

    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return std::unexpected(MovieError::Unreadable);

    MovieInfo info;
    const AVStream* video = nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream& stream = *context->streams[i];
        if (!video && isVideoTrack(stream))
            video = &stream;
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            info.hasAudio = true;
    }
    if (!video && !info.hasAudio)
        return std::unexpected(MovieError::Unreadable);

    if (video) {
        info.hasVideo = true;
        applyDisplaySize(*video, info);
    }
    info.duration = movieDuration(*context, video);
    return info;
}

}  // namespace platform
