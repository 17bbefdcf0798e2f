#include "platform/linux/FfmpegMovieReader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

namespace platform {

namespace {

struct FormatContextCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;

// Threads inside the reader now. Whatever goes wrong there reaches the caller as a
// MovieError, so FFmpeg's own lines about it are dropped: a cut-off recording, which every
// interrupted recording leaves, would otherwise print one for each piece it lacks.
thread_local int t_readingDepth = 0;

class QuietReading {
public:
    QuietReading() { ++t_readingDepth; }
    ~QuietReading() { --t_readingDepth; }
    QuietReading(const QuietReading&) = delete;
    QuietReading& operator=(const QuietReading&) = delete;
};

// FFmpeg's log for the whole process: as before for everyone else, silent (but for fatal
// errors) on a thread inside the reader.
void logUnlessReading(void* context, int level, const char* format, va_list arguments)
{
    if (t_readingDepth > 0 && level > AV_LOG_FATAL)
        return;
    av_log_default_callback(context, level, format, arguments);
}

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

// The file seen only up to `limit` bytes, for FFmpeg through custom I/O.
class TruncatedFile {
public:
    static std::unique_ptr<TruncatedFile> open(const std::filesystem::path& file, std::int64_t limit)
    {
        std::unique_ptr<TruncatedFile> view(new TruncatedFile(limit));
        view->m_file = std::fopen(file.c_str(), "rb");
        if (!view->m_file)
            return nullptr;
        constexpr int kBufferSize = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        if (!buffer)
            return nullptr;
        view->m_io = avio_alloc_context(buffer, kBufferSize, 0, view.get(), &TruncatedFile::read, nullptr,
                                        &TruncatedFile::seek);
        if (!view->m_io) {
            av_free(buffer);
            return nullptr;
        }
        return view;
    }
    ~TruncatedFile()
    {
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
        if (m_file)
            std::fclose(m_file);
    }
    AVIOContext* io() const { return m_io; }

private:
    explicit TruncatedFile(std::int64_t limit) : m_limit(limit) {}

    static int read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* self = static_cast<TruncatedFile*>(opaque);
        const std::int64_t left = self->m_limit - self->m_position;
        if (left <= 0)
            return AVERROR_EOF;
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(size, left));
        const std::size_t got = std::fread(buffer, 1, wanted, self->m_file);
        if (got == 0)
            return AVERROR_EOF;
        self->m_position += static_cast<std::int64_t>(got);
        return static_cast<int>(got);
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* self = static_cast<TruncatedFile*>(opaque);
        if (whence & AVSEEK_SIZE)
            return self->m_limit;
        std::int64_t target = offset;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: target += self->m_position; break;
        case SEEK_END: target += self->m_limit; break;
        default: return -1;
        }
        if (target < 0 || target > self->m_limit || std::fseek(self->m_file, static_cast<long>(target), SEEK_SET) != 0)
            return -1;
        self->m_position = target;
        return target;
    }

    std::int64_t m_limit;
    std::int64_t m_position = 0;
    std::FILE* m_file = nullptr;
    AVIOContext* m_io = nullptr;
};

// Where the last whole top-level box of an ISO media file (MP4, MOV) ends. A recorder that
// was stopped mid-write leaves a fragmented movie whose last box is cut off; when that box is
// a fragment header, FFmpeg refuses the whole file, while every fragment before it is sound.
// 0 when the file doesn't start like an ISO media file.
std::int64_t endOfWholeBoxes(const std::filesystem::path& file)
{
    std::FILE* handle = std::fopen(file.c_str(), "rb");
    if (!handle)
        return 0;
    std::error_code error;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, error));
    if (error) {
        std::fclose(handle);
        return 0;
    }
    std::int64_t position = 0;
    while (position + 8 <= size) {
        std::uint8_t header[16];
        if (std::fseek(handle, static_cast<long>(position), SEEK_SET) != 0 || std::fread(header, 1, 8, handle) != 8)
            break;
        std::uint64_t boxSize = (std::uint64_t(header[0]) << 24) | (std::uint64_t(header[1]) << 16)
                              | (std::uint64_t(header[2]) << 8) | header[3];
        for (int i = 4; i < 8; ++i) {
            if (header[i] < 0x20 || header[i] > 0x7e) {  // a box type is four printable characters
                std::fclose(handle);
                return position;
            }
        }
        if (boxSize == 1) {
            if (std::fread(header + 8, 1, 8, handle) != 8)
                break;
            boxSize = 0;
            for (int i = 8; i < 16; ++i)
                boxSize = (boxSize << 8) | header[i];
        } else if (boxSize == 0) {
            boxSize = static_cast<std::uint64_t>(size - position);  // runs to the end of the file
        }
        if (boxSize < 8 || boxSize > static_cast<std::uint64_t>(size - position))
            break;
        position += static_cast<std::int64_t>(boxSize);
    }
    std::fclose(handle);
    return position;
}

// An open movie: the demuxer, and the custom I/O it reads through when the file was cut off.
// The demuxer is closed before its I/O goes.
struct OpenMovie {
    std::unique_ptr<TruncatedFile> io;
    FormatContext context;
    AVFormatContext* get() const { return context.get(); }
    AVFormatContext* operator->() const { return context.get(); }
};

std::expected<OpenMovie, MovieError> openWholeBoxes(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, error));
    const std::int64_t whole = endOfWholeBoxes(file);
    if (error || whole <= 0 || whole >= size)
        return std::unexpected(MovieError::Unreadable);
    OpenMovie movie;
    movie.io = TruncatedFile::open(file, whole);
    if (!movie.io)
        return std::unexpected(MovieError::Unreadable);
    AVFormatContext* rawContext = avformat_alloc_context();
    if (!rawContext)
        return std::unexpected(MovieError::Unreadable);
    rawContext->pb = movie.io->io();
    rawContext->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&rawContext, nullptr, nullptr, nullptr) < 0)
        return std::unexpected(MovieError::Unreadable);
    movie.context.reset(rawContext);
    if (avformat_find_stream_info(movie.get(), nullptr) < 0)
        return std::unexpected(MovieError::Unreadable);
    return movie;
}

// Opens the file (file protocol only) and reads its stream info; a movie cut off inside a
// box is read up to its last whole box.
std::expected<OpenMovie, MovieError> openMovie(const std::filesystem::path& file)
{
    const QuietReading quiet;
    // The "file:" prefix keeps a name like "take:2.mov" from being read as a protocol.
    const std::string url = "file:" + file.string();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* rawContext = nullptr;  // freed by avformat_open_input when it fails
    const int opened = avformat_open_input(&rawContext, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        const MovieError failure = openFailure(file);
        if (failure == MovieError::NotFound)
            return std::unexpected(failure);
        if (auto cutOff = openWholeBoxes(file))
            return cutOff;
        return std::unexpected(failure);
    }
    OpenMovie movie;
    movie.context.reset(rawContext);
    if (avformat_find_stream_info(movie.get(), nullptr) < 0)
        return std::unexpected(MovieError::Unreadable);
    return movie;
}

struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

// The size that fits inside maxPixelSize on both sides, aspect kept; at least 1 x 1.
std::pair<int, int> fittedSize(int width, int height, int maxPixelSize)
{
    const int longest = std::max(width, height);
    if (maxPixelSize <= 0 || longest <= maxPixelSize)
        return {width, height};
    const double scale = static_cast<double>(maxPixelSize) / longest;
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// Pictures a decoder converts into, kept to be written again once nobody else holds them.
// A frame of a large movie is several megabytes; fresh memory for each one costs more than
// the conversion itself.
class PictureRecycler {
public:
    // An RGBA picture of the size that no one holds any more, else a new one.
    QImage take(int width, int height)
    {
        for (QImage& kept : m_kept) {
            // Only this list holds a detached picture, so no other thread can take it now.
            if (kept.isDetached() && kept.width() == width && kept.height() == height) {
                // Whoever let it go last has finished reading it before we write.
                std::atomic_thread_fence(std::memory_order_acquire);
                return std::exchange(kept, QImage());
            }
        }
        return QImage(width, height, QImage::Format_RGBA8888);
    }
    // Keeps a reference to a picture about to be handed out.
    void keep(const QImage& picture)
    {
        auto free = std::find_if(m_kept.begin(), m_kept.end(), [](const QImage& kept) {
            return kept.isNull() || kept.isDetached();
        });
        if (free != m_kept.end())
            *free = picture;
        else if (m_kept.size() < kMostKept)
            m_kept.push_back(picture);
    }

private:
    // Enough for a player's buffer, the picture on screen and one on its way.
    static constexpr std::size_t kMostKept = 8;
    std::vector<QImage> m_kept;
};

// The decoded frame as an RGBA image of the given size, through `scaler`, which is made or
// remade as the frame's size and format need, into a picture from `pictures`.
QImage toImage(const AVFrame& frame, int width, int height,
               std::unique_ptr<SwsContext, ScalerFreer>& scaler, PictureRecycler& pictures)
{
    SwsContext* cached = sws_getCachedContext(
        scaler.release(), frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width,
        height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    scaler.reset(cached);
    if (!scaler)
        return {};
    QImage image = pictures.take(width, height);
    if (image.isNull())
        return {};
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    pictures.keep(image);  // after writing: a picture held twice would be copied by bits()
    return image;
}

// Turns the stored picture the way the track's display matrix shows it: clockwise by the
// negated counter-clockwise angle FFmpeg reports, in whole quarter turns.
QImage upright(QImage image, const AVStream& video)
{
    const std::int32_t* matrix = displayMatrix(video);
    if (!matrix)
        return image;
    const double angle = -av_display_rotation_get(matrix);
    if (!std::isfinite(angle))
        return image;
    const int quarterTurns = ((static_cast<int>(std::lround(angle / 90.0)) % 4) + 4) % 4;
    if (quarterTurns == 0)
        return image;
    return image.transformed(QTransform().rotate(90.0 * quarterTurns));
}

// Frames closer than this to the start time count as at it.
constexpr double kTimeTolerance = 1e-6;

// Decodes the first video track of an open movie in presentation order. Packets of the other
// tracks are discarded by the demuxer. A movie read to its end, or to the point where its
// file was cut off, ends after its last whole picture; a damaged picture in between is
// skipped.
class FfmpegFrameDecoder final : public MovieFrameDecoder {
public:
    // Use open(), which reads the file.
    FfmpegFrameDecoder(FrameDecoderOptions options, MovieReader::CancelCheck isCancelled)
        : m_options(options), m_isCancelled(std::move(isCancelled))
    {
        if (!std::isfinite(m_options.startTime) || m_options.startTime < 0.0)
            m_options.startTime = 0.0;
    }

    // `threads` as FFmpeg's thread_count: 0 lets it choose.
    static std::expected<std::unique_ptr<FfmpegFrameDecoder>, MovieError> open(
        const std::filesystem::path& file, FrameDecoderOptions options,
        MovieReader::CancelCheck isCancelled, int threads)
    {
        const QuietReading quiet;
        auto decoder = std::make_unique<FfmpegFrameDecoder>(options, std::move(isCancelled));
        if (decoder->cancelled())
            return std::unexpected(MovieError::Cancelled);
        if (auto opened = decoder->start(file, threads); !opened)
            return std::unexpected(opened.error());
        return decoder;
    }

    std::expected<std::optional<MovieFrame>, MovieError> nextFrame() override
    {
        const QuietReading quiet;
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
                if (time < m_options.startTime - kTimeTolerance) {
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

private:
    bool cancelled() const { return m_isCancelled && m_isCancelled(); }

    std::expected<void, MovieError> start(const std::filesystem::path& file, int threads)
    {
        auto opened = openMovie(file);
        if (!opened)
            return std::unexpected(opened.error());
        m_movie = std::move(*opened);
        AVFormatContext* format = m_movie.get();
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (isVideoTrack(*format->streams[i])) {
                m_videoIndex = static_cast<int>(i);
                break;
            }
        }
        if (m_videoIndex < 0)
            return std::unexpected(MovieError::NoVideoTrack);
        m_video = format->streams[m_videoIndex];
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (static_cast<int>(i) != m_videoIndex)
                format->streams[i]->discard = AVDISCARD_ALL;
        }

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
        if (m_options.startTime > 0.0) {
            // To the key frame at or before the start; when that fails, from the beginning.
            constexpr double kFarthest = 1e15;  // far past any movie, and an int64 still
            const double wanted = m_options.startTime / av_q2d(m_video->time_base);
            const double ticks = std::min(wanted, kFarthest);
            const auto target = m_origin.value_or(0) + static_cast<std::int64_t>(ticks);
            if (av_seek_frame(format, m_videoIndex, target, AVSEEK_FLAG_BACKWARD) >= 0)
                avcodec_flush_buffers(m_decoder.get());
        }
        return {};
    }

    // Puts the next decoded picture in m_frame; false when the decoder has no more.
    std::expected<bool, MovieError> receive()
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

    void feedPacket()
    {
        AVFormatContext* format = m_movie.get();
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

    // Seconds from the start of the track; a frame without a time follows the one before.
    double presentationTime(const AVFrame& frame)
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

    // The frame as a picture, after which the frame is released.
    std::expected<std::optional<MovieFrame>, MovieError> handOut(AVFrame& frame)
    {
        const double time = presentationTime(frame);
        if (frame.width <= 0 || frame.height <= 0) {
            av_frame_unref(&frame);
            return std::unexpected(MovieError::Unreadable);
        }
        const auto [width, height] = fittedSize(frame.width, frame.height, m_options.maxPixelSize);
        QImage image = toImage(frame, width, height, m_scaler, m_pictures);
        av_frame_unref(&frame);
        if (image.isNull())
            return std::unexpected(MovieError::Unreadable);
        m_lastTime = time;
        return MovieFrame{.image = upright(std::move(image), *m_video), .presentationTime = time};
    }

    FrameDecoderOptions m_options;
    MovieReader::CancelCheck m_isCancelled;
    OpenMovie m_movie;
    int m_videoIndex = -1;
    const AVStream* m_video = nullptr;
    std::unique_ptr<AVCodecContext, CodecContextFreer> m_decoder;
    std::unique_ptr<AVPacket, PacketFreer> m_packet;
    Frame m_frame;
    // The last picture before the start time, until the first one at or after it shows up.
    Frame m_skipped;
    // A picture decoded while the skipped one was handed out; it comes next.
    Frame m_waiting;
    std::unique_ptr<SwsContext, ScalerFreer> m_scaler;
    PictureRecycler m_pictures;
    // The track time that counts as 0: its start, else its first frame's time.
    std::optional<std::int64_t> m_origin;
    std::optional<double> m_lastTime;
    bool m_reachedStart = false;
    bool m_draining = false;
};

}  // namespace

FfmpegMovieReader::FfmpegMovieReader()
{
    // FFmpeg logs warnings about every odd file to stderr; only real errors are worth seeing.
    static const bool quietened = [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(&logUnlessReading);
        return true;
    }();
    (void)quietened;
}

std::expected<MovieInfo, MovieError> FfmpegMovieReader::probe(
    const std::filesystem::path& file) const
{
    auto opened = openMovie(file);
    if (!opened)
        return std::unexpected(opened.error());
    const OpenMovie& context = *opened;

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
    info.duration = movieDuration(*context.get(), video);
    return info;
}

std::expected<QImage, MovieError> FfmpegMovieReader::firstFrame(
    const std::filesystem::path& file, int maxPixelSize, const CancelCheck& isCancelled) const
{
    // One thumbnail is one small job; the caller limits how many run at once.
    constexpr int kOneThread = 1;
    auto decoder = FfmpegFrameDecoder::open(file, {.maxPixelSize = maxPixelSize}, isCancelled,
                                            kOneThread);
    if (!decoder)
        return std::unexpected(decoder.error());
    auto frame = (*decoder)->nextFrame();
    if (!frame)
        return std::unexpected(frame.error());
    if (!*frame)
        return std::unexpected(MovieError::Unreadable);  // cut off before its first picture
    return std::move((*frame)->image);
}

std::expected<std::unique_ptr<MovieFrameDecoder>, MovieError> FfmpegMovieReader::openFrameDecoder(
    const std::filesystem::path& file, FrameDecoderOptions options, CancelCheck isCancelled) const
{
    constexpr int kThreadsAsFfmpegChooses = 0;
    auto decoder = FfmpegFrameDecoder::open(file, options, std::move(isCancelled),
                                            kThreadsAsFfmpegChooses);
    if (!decoder)
        return std::unexpected(decoder.error());
    return std::unique_ptr<MovieFrameDecoder>(std::move(*decoder));
}

}  // namespace platform
