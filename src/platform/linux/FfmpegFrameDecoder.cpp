#include "platform/linux/FfmpegFrameDecoder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace platform {

namespace {

// Frames closer than this to the start time count as at it.
constexpr double kTimeTolerance = 1e-6;

// The movie's cover picture, no side longer than `maxPixelSize` (0: as stored); none without
// one, or when it doesn't decode.
std::optional<QImage> coverPicture(const AVFormatContext& format, int maxPixelSize)
{
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (!(stream.disposition & AV_DISPOSITION_ATTACHED_PIC) || stream.attached_pic.size <= 0) continue;
        QImage picture = QImage::fromData(stream.attached_pic.data, stream.attached_pic.size);
        if (picture.isNull()) continue;
        if (maxPixelSize > 0 && std::max(picture.width(), picture.height()) > maxPixelSize)
            picture = picture.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return picture;
    }
    return std::nullopt;
}

}  // namespace

FfmpegFrameDecoder::FfmpegFrameDecoder(FrameDecoderOptions options,
                                       MovieReader::CancelCheck isCancelled, FfmpegContainer movie)
    : m_options(options), m_isCancelled(std::move(isCancelled)), m_movie(std::move(movie))
{
    if (!std::isfinite(m_options.startTime) || m_options.startTime < 0.0)
        m_options.startTime = 0.0;
    if (!std::isfinite(m_options.earlierBy) || m_options.earlierBy < 0.0)
        m_options.earlierBy = 0.0;
}

FfmpegFrameDecoder::~FfmpegFrameDecoder() = default;

std::expected<std::unique_ptr<FfmpegFrameDecoder>, MovieError> FfmpegFrameDecoder::open(
    const std::filesystem::path& file, FrameDecoderOptions options,
    MovieReader::CancelCheck isCancelled, int threads)
{
    const QuietFfmpegLog quiet;
    if (isCancelled && isCancelled())
        return std::unexpected(MovieError::Cancelled);
    auto movie = FfmpegContainer::openForPictures(file);
    if (!movie)
        return std::unexpected(movie.error());
    auto decoder = std::make_unique<FfmpegFrameDecoder>(options, std::move(isCancelled),
                                                        std::move(*movie));
    if (auto started = decoder->start(threads); !started)
        return std::unexpected(started.error());
    return decoder;
}

std::expected<QImage, MovieError> FfmpegFrameDecoder::readFirstFrame(
    const std::filesystem::path& file, int maxPixelSize, const MovieReader::CancelCheck& isCancelled)
{
    constexpr int kOneThread = 1;
    auto decoder = open(file, {.maxPixelSize = maxPixelSize}, isCancelled, kOneThread);
    if (!decoder)
        return std::unexpected(decoder.error());
    // A movie that carries a cover picture (a Motion film's poster) is shown by it.
    if (auto cover = coverPicture(*(*decoder)->m_movie.format(), maxPixelSize))
        return std::move(*cover);
    auto frame = (*decoder)->nextFrame();
    if (!frame)
        return std::unexpected(frame.error());
    if (!*frame)
        return std::unexpected(MovieError::Unreadable);  // cut off before its first picture
    return std::move((*frame)->image);
}

std::expected<std::optional<MovieFrame>, MovieError> FfmpegFrameDecoder::nextFrame()
{
    const QuietFfmpegLog quiet;
    if (m_waiting->buf[0])
        return handOut(*m_waiting);
    while (true) {
        auto received = receive();
        if (!received)
            return std::unexpected(received.error());
        if (!*received) {
            // A movie shorter than the start time ends on its last picture.
            if (m_skipped->buf[0])
                return handOut(*m_skipped);
            return std::nullopt;
        }
        const double time = presentationTime(*m_frame);
        if (m_lastTime && time <= *m_lastTime) {
            av_frame_unref(m_frame.get());  // never on screen after the one before it
            continue;
        }
        if (!m_reachedStart) {
            const bool nearEnough = time >= m_options.startTime - m_options.earlierBy - kTimeTolerance;
            if (time < m_options.startTime - kTimeTolerance && !nearEnough) {
                av_frame_unref(m_skipped.get());
                av_frame_move_ref(m_skipped.get(), m_frame.get());
                continue;
            }
            m_reachedStart = true;
            if (time > m_options.startTime + kTimeTolerance && m_skipped->buf[0]) {
                // The skipped picture is the one on screen at the start time.
                av_frame_move_ref(m_waiting.get(), m_frame.get());
                return handOut(*m_skipped);
            }
            av_frame_unref(m_skipped.get());
        }
        return handOut(*m_frame);
    }
}

void FfmpegFrameDecoder::skipTo(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= m_options.startTime) return;
    if (m_lastTime && seconds <= *m_lastTime + kTimeTolerance) return;
    if (m_waiting->buf[0]) {
        // The picture held back is the first past the old start; it stands in as the one
        // before the new start, or comes next when it is already past it.
        if (presentationTime(*m_waiting) > seconds + kTimeTolerance) return;
        av_frame_unref(m_skipped.get());
        av_frame_move_ref(m_skipped.get(), m_waiting.get());
    }
    m_options.startTime = seconds;
    m_reachedStart = false;
}

std::expected<void, MovieError> FfmpegFrameDecoder::start(int threads)
{
    AVFormatContext* format = m_movie.format();
    m_videoIndex = m_movie.videoTrackIndex();
    if (m_videoIndex < 0)
        return std::unexpected(MovieError::NoVideoTrack);
    m_video = format->streams[m_videoIndex];
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != m_videoIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    m_converter.emplace(m_options.maxPixelSize, uprightQuarterTurns(*m_video), m_options.pixelLayout);

    const AVCodec* codec = avcodec_find_decoder(m_video->codecpar->codec_id);
    if (!codec)
        return std::unexpected(MovieError::Unreadable);
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), m_video->codecpar) < 0)
        return std::unexpected(MovieError::Unreadable);
    m_decoder->thread_count = threads;
    m_decoder->pkt_timebase = m_video->time_base;
    if (avcodec_open2(m_decoder.get(), codec, nullptr) < 0)
        return std::unexpected(MovieError::Unreadable);
    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    m_skipped.reset(av_frame_alloc());
    m_waiting.reset(av_frame_alloc());
    if (!m_packet || !m_frame || !m_skipped || !m_waiting)
        return std::unexpected(MovieError::Unreadable);

    if (m_video->start_time != AV_NOPTS_VALUE)
        m_origin = m_video->start_time;
    // When the seek fails, from the beginning.
    if (m_options.startTime > 0.0)
        seekToStart();
    return {};
}

bool FfmpegFrameDecoder::seekToStart()
{
    constexpr double kFarthest = 1e15;  // far past any movie, and an int64 still
    const double wanted = m_options.startTime / av_q2d(m_video->time_base);
    const double ticks = std::min(wanted, kFarthest);
    const auto target = m_origin.value_or(0) + static_cast<std::int64_t>(ticks);
    if (av_seek_frame(m_movie.format(), m_videoIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(m_decoder.get());
    return true;
}

bool FfmpegFrameDecoder::restartAt(double startTime)
{
    const QuietFfmpegLog quiet;
    m_options.startTime = std::isfinite(startTime) ? std::max(startTime, 0.0) : 0.0;
    if (!seekToStart())
        return false;
    av_frame_unref(m_frame.get());
    av_frame_unref(m_skipped.get());
    av_frame_unref(m_waiting.get());
    m_lastTime.reset();
    m_reachedStart = false;
    m_draining = false;
    return true;
}

std::expected<bool, MovieError> FfmpegFrameDecoder::receive()
{
    while (true) {
        if (cancelled())
            return std::unexpected(MovieError::Cancelled);
        const int received = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (received == 0)
            return true;
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
            return std::unexpected(MovieError::Unreadable);
        if (m_draining)
            return false;
        feedPacket();
    }
}

void FfmpegFrameDecoder::feedPacket()
{
    AVFormatContext* format = m_movie.format();
    const int read = av_read_frame(format, m_packet.get());
    // A packet cut short by the end of the file marks where a cut-off recording stops;
    // reading on would only fail once for every sample the file no longer holds.
    const bool cutOff = read >= 0 && (m_packet->flags & AV_PKT_FLAG_CORRUPT) != 0 && format->pb
                     && avio_feof(format->pb);
    if (read < 0 || cutOff) {
        av_packet_unref(m_packet.get());
        m_draining = true;
        avcodec_send_packet(m_decoder.get(), nullptr);
        return;
    }
    if (m_packet->stream_index == m_videoIndex)
        avcodec_send_packet(m_decoder.get(), m_packet.get());  // a damaged packet is skipped
    av_packet_unref(m_packet.get());
}

double FfmpegFrameDecoder::presentationTime(const AVFrame& frame)
{
    const std::int64_t stamp = frame.best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) {
        const AVRational rate = m_video->avg_frame_rate;
        const double step = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
        return m_lastTime ? *m_lastTime + step : 0.0;
    }
    if (!m_origin)
        m_origin = stamp;
    return static_cast<double>(stamp - *m_origin) * av_q2d(m_video->time_base);
}

std::expected<std::optional<MovieFrame>, MovieError> FfmpegFrameDecoder::handOut(AVFrame& frame)
{
    const double time = presentationTime(frame);
    auto image = m_converter->convert(frame);
    av_frame_unref(&frame);
    if (!image)
        return std::unexpected(image.error());
    m_lastTime = time;
    return MovieFrame{.image = std::move(*image), .presentationTime = time};
}

}  // namespace platform
