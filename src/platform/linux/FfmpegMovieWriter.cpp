#include "platform/linux/FfmpegMovieWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "foundation/AtomicFile.h"
#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/FfmpegVideoEncoder.h"
#include "platform/linux/FfmpegYuvConverter.h"

namespace platform {

namespace {

constexpr int kVideoQueueLimit = 4;  // frames waiting for the encoder
// An export's frames waiting for the encoder: its frames come as fast as the encoder takes
// them, so two keep it busy, and each more is another 4:2:0 frame of the movie's size held.
constexpr int kExportVideoQueueLimit = 2;
constexpr int kVideoTimeScale = kVideoEncoderTimeScale;
// What a queued item is, when not the index of a sound track.
constexpr int kVideoItem = -1;
constexpr int kPauseItem = -2;
constexpr double kAudioTolerance = 0.010;  // seconds a track's sound may drift from its times

// BGRA to the encoder's 4:2:0 in one pass, on the encoding thread.
Scaler makeScaler(QSize source, QSize target, bool bt709)
{
    Scaler scaler(sws_alloc_context());
    if (!scaler) return scaler;
    SwsContext* context = scaler.get();
    av_opt_set_int(context, "srcw", source.width(), 0);
    av_opt_set_int(context, "srch", source.height(), 0);
    av_opt_set_int(context, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(context, "dstw", target.width(), 0);
    av_opt_set_int(context, "dsth", target.height(), 0);
    av_opt_set_int(context, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(context, "sws_flags", source == target ? SWS_POINT : SWS_BILINEAR, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        scaler.reset();
        return scaler;
    }
    // A movie tagged BT.709 must be converted with BT.709's coefficients, or players that read
    // the tag show shifted colours; untagged movies keep swscale's BT.601.
    if (bt709) {
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(context, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                     &saturation) >= 0)
            sws_setColorspaceDetails(context, inverse, sourceRange, sws_getCoefficients(SWS_CS_ITU709), targetRange,
                                     brightness, contrast, saturation);
    }
    return scaler;
}

}  // namespace

MovieWriteError movieWriteErrorFor(int averror)
{
    // A file size limit (EFBIG) leaves no more room for the movie than a full disk does.
    if (averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT) || averror == AVERROR(EFBIG))
        return MovieWriteError::DiskFull;
    return MovieWriteError::WriteFailed;
}

namespace {

// Sound of one track waiting to fill an encoder frame, one vector per channel, and where the
// track stands: samples placed so far (sent or waiting) and samples sent to the encoder.
struct AudioTrack {
    CodecContext codec;
    AVStream* stream = nullptr;
    Frame frame;
    int channels = 1;
    int sampleRate = 48000;
    std::vector<std::vector<float>> pending;
    std::size_t pendingOffset = 0;
    std::int64_t placed = 0;
    std::int64_t sent = 0;

    std::size_t pendingCount() const { return pending[0].size() - pendingOffset; }
};

class FfmpegMovieWriter final : public MovieWriter {
public:
    static std::expected<std::unique_ptr<FfmpegMovieWriter>, MovieWriteError> open(
        const MovieWriterSettings& settings);
    ~FfmpegMovieWriter() override { stopWorker(); }

    bool isReadyForVideo() const override;
    std::expected<void, MovieWriteError> appendVideo(const QImage& frame, double time) override;
    std::expected<void, MovieWriteError> appendRepeatingVideo(const QImage& frame, double time,
                                                              const RepeatedPixels& repeated) override;
    std::expected<void, MovieWriteError> appendAudio(int track, std::span<const float> samples,
                                                     double time) override;
    std::optional<MovieWriteError> failure() const override;
    std::expected<void, MovieWriteError> finish(std::optional<double> endTime) override;
    void cancel() override;
    void flushAtPause(double time) override;
    bool usesBasicVideoSettings() const override { return m_basicVideo; }
    std::optional<double> keptDuration() const override
    {
        return m_fileFailed ? std::optional(m_keptVideoEnd) : std::nullopt;
    }

private:
    // An export's 4:2:0 frame and what its picture holds: the whole of the last frame converted
    // into it, whose repeated pixels were those of `held` (key 0: none).
    struct ConvertedFrame {
        Frame frame;
        RepeatedPixels held;
    };
    struct Item {
        int track = kVideoItem;  // or a sound track's index, or kPauseItem
        QImage frame;
        ConvertedFrame converted;  // an export's frame, converted when it was appended
        std::vector<float> samples;
        double time = 0;
    };

    explicit FfmpegMovieWriter(const MovieWriterSettings& settings) : m_settings(settings) {}
    std::expected<void, MovieWriteError> setUp();
    std::expected<void, MovieWriteError> openVideoEncoder();
    bool openVideoEncoder(MovieExportEncoding::Settings level);
    // A recording's fragments have no edit list to hide the AAC priming samples; a whole
    // movie has one, written by the muxer.
    bool hidesPriming() const { return m_settings.exportEncoding.has_value(); }
    std::expected<void, MovieWriteError> enqueue(Item item);
    void run();
    void stopWorker();
    void fail(MovieWriteError error);
    bool hasFailed() const;
    int videoQueueLimit() const { return m_settings.exportEncoding ? kExportVideoQueueLimit : kVideoQueueLimit; }

    // An export's picture of the movie's size converted on the appending thread, so the queue
    // holds 4:2:0 frames (3/8 of the picture's bytes) and the picture goes back to its owner at
    // once; none for a picture of another size, which the worker scales.
    // Only the part that changes is converted into a frame that holds one of the same repeated
    // pixels.
    std::expected<ConvertedFrame, MovieWriteError> convertOnAppend(const QImage& image, const RepeatedPixels& repeated);
    ConvertedFrame takeConvertedFrame();

    // On the worker (or, after it stopped, on the finishing thread):
    // Takes the picture, and drops it as soon as it is converted.
    void encodeVideo(QImage image, double time);
    void encodeConverted(ConvertedFrame converted, double time);
    void sendVideo(AVFrame& frame, double time);
    void placeAudio(AudioTrack& track, std::span<const float> samples, double time);
    void encodeAudio(AudioTrack& track, bool flush);
    void drain(AVCodecContext& codec, AVStream& stream, bool isVideo);
    void writeVideoPacket(AVPacket& packet);
    // The held packet, lasting until `until` when that is later, else a frame.
    void writeHeldVideo(std::optional<double> until);
    void writeOutAtPause(double time);
    void write(AVPacket& packet, const AVCodecContext& codec, const AVStream& stream);
    // A write to the file failed: the movie is kept up to its last whole fragment.
    void failFile(int averror);

    MovieWriterSettings m_settings;
    bool m_basicVideo = false;
    int m_encodedWidth = 0;
    int m_encodedHeight = 0;

    Muxer m_muxer;
    CodecContext m_video;
    AVStream* m_videoStream = nullptr;
    Scaler m_scaler;  // for a picture of another size
    QSize m_scalerSource;
    std::unique_ptr<FfmpegYuvConverter> m_converter;  // for a picture of the movie's size
    // An export's converter, used on the appending thread only.
    std::unique_ptr<FfmpegYuvConverter> m_appendConverter;
    Frame m_yuv;
    Packet m_packet;
    Packet m_heldVideo;  // the newest video packet, written once the next tells its duration
    bool m_hasHeldVideo = false;
    std::int64_t m_lastVideoPts = -1;
    std::vector<AudioTrack> m_audio;
    bool m_headerWritten = false;
    // A recording's file as far as it is whole: the bytes of its header and of every fragment
    // written completely, and the end of the last video frame in them (seconds). A fragment
    // goes to the file when the packet after it is written, so one that went out holds every
    // video packet written before that one.
    std::int64_t m_keptBytes = 0;
    double m_keptVideoEnd = 0;
    double m_writtenVideoEnd = 0;
    bool m_fileFailed = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex:
    std::deque<Item> m_items;
    int m_queuedVideo = 0;
    std::vector<ConvertedFrame> m_freeConverted;  // an export's 4:2:0 frames back from the encoder
    bool m_stopping = false;
    std::optional<MovieWriteError> m_failure;
    std::thread m_worker;
};

std::expected<std::unique_ptr<FfmpegMovieWriter>, MovieWriteError> FfmpegMovieWriter::open(
    const MovieWriterSettings& settings)
{
    std::unique_ptr<FfmpegMovieWriter> writer(new FfmpegMovieWriter(settings));
    if (auto ready = writer->setUp(); !ready) {
        writer->m_muxer.reset();
        std::error_code ignored;
        std::filesystem::remove(settings.file, ignored);
        return std::unexpected(ready.error());
    }
    writer->m_worker = std::thread([raw = writer.get()] { raw->run(); });
    return writer;
}

std::expected<void, MovieWriteError> FfmpegMovieWriter::setUp()
{
    installQuietFfmpegLog();
    QuietFfmpegLog quiet;
    if (m_settings.width < 2 || m_settings.height < 2) return std::unexpected(MovieWriteError::WriteFailed);
    // 4:2:0 needs even sides: an odd last column or row is left out.
    m_encodedWidth = m_settings.width & ~1;
    m_encodedHeight = m_settings.height & ~1;

    AVFormatContext* raw = nullptr;
    const std::string path = m_settings.file.string();
    const auto& encoding = m_settings.exportEncoding;
    const char* container =
        encoding && encoding->container == MovieExportEncoding::Container::mpeg4 ? "mp4" : "mov";
    if (avformat_alloc_output_context2(&raw, nullptr, container, path.c_str()) < 0 || !raw)
        return std::unexpected(MovieWriteError::EncoderUnavailable);
    m_muxer.reset(raw);

    if (auto video = openVideoEncoder(); !video) return video;
    m_videoStream = avformat_new_stream(m_muxer.get(), nullptr);
    if (!m_videoStream || avcodec_parameters_from_context(m_videoStream->codecpar, m_video.get()) < 0)
        return std::unexpected(MovieWriteError::WriteFailed);
    m_videoStream->time_base = m_video->time_base;
    if (encoding && encoding->codec == MovieExportEncoding::Codec::hevc)
        m_videoStream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    for (const auto& settings : m_settings.audioTracks) {
        if (!aac) return std::unexpected(MovieWriteError::EncoderUnavailable);
        AudioTrack track;
        track.channels = std::max(1, settings.channelCount);
        track.sampleRate = settings.sampleRate;
        track.codec.reset(avcodec_alloc_context3(aac));
        AVCodecContext& codec = *track.codec;
        codec.sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec.sample_rate = settings.sampleRate;
        av_channel_layout_default(&codec.ch_layout, track.channels);
        codec.bit_rate = settings.bitRate;
        codec.time_base = {1, settings.sampleRate};
        if (m_muxer->oformat->flags & AVFMT_GLOBALHEADER)
            codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(&codec, aac, nullptr) < 0) {
            if (!settings.fallbackBitRate) return std::unexpected(MovieWriteError::EncoderUnavailable);
            // The rate refused: a new context at the fallback rate, without asking again.
            track.codec.reset(avcodec_alloc_context3(aac));
            AVCodecContext& retry = *track.codec;
            retry.sample_fmt = AV_SAMPLE_FMT_FLTP;
            retry.sample_rate = settings.sampleRate;
            av_channel_layout_default(&retry.ch_layout, track.channels);
            retry.bit_rate = *settings.fallbackBitRate;
            retry.time_base = {1, settings.sampleRate};
            retry.flags = codec.flags;
            if (avcodec_open2(&retry, aac, nullptr) < 0)
                return std::unexpected(MovieWriteError::EncoderUnavailable);
        }
        AVCodecContext& codecOpened = *track.codec;
        track.stream = avformat_new_stream(m_muxer.get(), nullptr);
        if (!track.stream || avcodec_parameters_from_context(track.stream->codecpar, &codecOpened) < 0)
            return std::unexpected(MovieWriteError::WriteFailed);
        track.stream->time_base = codecOpened.time_base;
        track.frame.reset(av_frame_alloc());
        track.frame->format = AV_SAMPLE_FMT_FLTP;
        track.frame->nb_samples = codecOpened.frame_size;
        track.frame->sample_rate = codecOpened.sample_rate;
        if (av_channel_layout_copy(&track.frame->ch_layout, &codecOpened.ch_layout) < 0 ||
            av_frame_get_buffer(track.frame.get(), 0) < 0)
            return std::unexpected(MovieWriteError::WriteFailed);
        track.pending.resize(std::size_t(track.channels));
        m_audio.push_back(std::move(track));
    }

    // Only the file protocol: a path never reaches another of FFmpeg's protocols.
    const std::string url = "file:" + path;
    // Made first with the permissions the program gives its files there (FFmpeg's own are
    // as wide as the umask allows).
    if (auto made = foundation::createEmptyFile(path); !made)
        return std::unexpected(made.error().code == ENOSPC ? MovieWriteError::DiskFull
                                                           : MovieWriteError::CannotCreate);
    const int opened = avio_open(&m_muxer->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0)
        return std::unexpected(opened == AVERROR(ENOSPC) ? MovieWriteError::DiskFull
                                                         : MovieWriteError::CannotCreate);
    AVDictionary* options = nullptr;
    if (encoding) {
        if (encoding->optimizeForNetworkUse) av_dict_set(&options, "movflags", "+faststart", 0);
    } else {
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set_int(&options, "min_frag_duration",
                        std::llround(m_settings.fragmentSeconds * 1'000'000), 0);
        // Each fragment goes to the disk as it is cut, not when the I/O buffer fills: what a
        // killed program leaves behind is then readable up to its last fragment.
        m_muxer->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    }
    const int header = avformat_write_header(m_muxer.get(), &options);
    av_dict_free(&options);
    if (header < 0) return std::unexpected(movieWriteErrorFor(header));
    avio_flush(m_muxer->pb);
    if (m_muxer->pb->error < 0) return std::unexpected(movieWriteErrorFor(m_muxer->pb->error));
    m_headerWritten = true;
    m_keptBytes = avio_tell(m_muxer->pb);

    m_yuv.reset(av_frame_alloc());
    m_yuv->format = AV_PIX_FMT_YUV420P;
    m_yuv->width = m_encodedWidth;
    m_yuv->height = m_encodedHeight;
    m_packet.reset(av_packet_alloc());
    m_heldVideo.reset(av_packet_alloc());
    if (av_frame_get_buffer(m_yuv.get(), 0) < 0 || !m_packet || !m_heldVideo)
        return std::unexpected(MovieWriteError::WriteFailed);
    return {};
}

std::expected<void, MovieWriteError> FfmpegMovieWriter::openVideoEncoder()
{
    const auto& encoding = m_settings.exportEncoding;
    if (!encoding) {
        if (!openVideoEncoder(MovieExportEncoding::Settings::basic))
            return std::unexpected(MovieWriteError::EncoderUnavailable);
        return {};
    }
    if (encoding->settings == MovieExportEncoding::Settings::full &&
        openVideoEncoder(MovieExportEncoding::Settings::full))
        return {};
    m_basicVideo = true;
    if (!openVideoEncoder(MovieExportEncoding::Settings::basic))
        return std::unexpected(MovieWriteError::EncoderUnavailable);
    return {};
}

bool FfmpegMovieWriter::openVideoEncoder(MovieExportEncoding::Settings level)
{
    const bool globalHeader = m_muxer->oformat->flags & AVFMT_GLOBALHEADER;
    m_video = openVideoEncoderFor(m_settings, m_encodedWidth, m_encodedHeight, globalHeader, level);
    return m_video != nullptr;
}
bool FfmpegMovieWriter::isReadyForVideo() const
{
    std::lock_guard lock(m_mutex);
    return m_queuedVideo < videoQueueLimit() && !m_failure && !m_stopping;
}

std::optional<MovieWriteError> FfmpegMovieWriter::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

bool FfmpegMovieWriter::hasFailed() const { return failure().has_value(); }

void FfmpegMovieWriter::fail(MovieWriteError error)
{
    std::lock_guard lock(m_mutex);
    if (!m_failure) m_failure = error;
}

std::expected<void, MovieWriteError> FfmpegMovieWriter::enqueue(Item item)
{
    std::lock_guard lock(m_mutex);
    if (m_failure) return std::unexpected(*m_failure);
    if (m_stopping) return std::unexpected(MovieWriteError::WriteFailed);
    if (item.track == kVideoItem) {
        if (m_queuedVideo >= videoQueueLimit()) return std::unexpected(MovieWriteError::WriteFailed);
        ++m_queuedVideo;
    }
    m_items.push_back(std::move(item));
    m_wake.notify_one();
    return {};
}

std::expected<void, MovieWriteError> FfmpegMovieWriter::appendVideo(const QImage& frame,
                                                                    double time)
{
    return appendRepeatingVideo(frame, time, {});
}

std::expected<void, MovieWriteError> FfmpegMovieWriter::appendRepeatingVideo(const QImage& frame, double time,
                                                                             const RepeatedPixels& repeated)
{
    if (frame.isNull() || !std::isfinite(time)) return {};
    if (m_settings.exportEncoding && frame.width() == m_settings.width && frame.height() == m_settings.height) {
        {
            // Refused as enqueue() would, before any work; only this thread adds frames.
            std::lock_guard lock(m_mutex);
            if (m_failure) return std::unexpected(*m_failure);
            if (m_stopping || m_queuedVideo >= videoQueueLimit()) return std::unexpected(MovieWriteError::WriteFailed);
        }
        auto converted = convertOnAppend(frame, repeated);
        if (!converted) return std::unexpected(converted.error());
        return enqueue({kVideoItem, {}, std::move(*converted), {}, time});
    }
    return enqueue({kVideoItem, frame, {}, {}, time});
}

FfmpegMovieWriter::ConvertedFrame FfmpegMovieWriter::takeConvertedFrame()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_freeConverted.empty()) {
            ConvertedFrame converted = std::move(m_freeConverted.back());
            m_freeConverted.pop_back();
            return converted;
        }
    }
    Frame frame(av_frame_alloc());
    if (!frame) return {};
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = m_encodedWidth;
    frame->height = m_encodedHeight;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
    return {std::move(frame), {}};
}

std::expected<FfmpegMovieWriter::ConvertedFrame, MovieWriteError> FfmpegMovieWriter::convertOnAppend(
    const QImage& picture, const RepeatedPixels& repeated)
{
    QImage image = picture;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    ConvertedFrame converted = takeConvertedFrame();
    if (!converted.frame) return std::unexpected(MovieWriteError::WriteFailed);
    // A frame the encoder still refers to is given fresh memory rather than written under it.
    const std::uint8_t* const held = converted.frame->data[0];
    if (av_frame_make_writable(converted.frame.get()) < 0) return std::unexpected(MovieWriteError::WriteFailed);
    const bool holdsRepeated =
        repeated.key != 0 && converted.held.key == repeated.key && converted.frame->data[0] == held;
    if (!m_appendConverter) {
        const auto matrix = m_video->colorspace == AVCOL_SPC_BT709 ? FfmpegYuvConverter::Matrix::bt709
                                                                   : FfmpegYuvConverter::Matrix::bt601;
        m_appendConverter = std::make_unique<FfmpegYuvConverter>(matrix, FfmpegYuvConverter::bandsFor(m_encodedHeight));
    }
    if (holdsRepeated) {
        const QRect& area = repeated.changing;
        m_appendConverter->convert(image.constBits(), int(image.bytesPerLine()), *converted.frame,
                                   {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    } else {
        m_appendConverter->convert(image.constBits(), int(image.bytesPerLine()), *converted.frame);
    }
    converted.held = repeated;
    return converted;
}

std::expected<void, MovieWriteError> FfmpegMovieWriter::appendAudio(
    int track, std::span<const float> samples, double time)
{
    if (track < 0 || track >= int(m_audio.size()) || !std::isfinite(time)) return {};
    return enqueue({track, {}, {}, {samples.begin(), samples.end()}, time});
}

void FfmpegMovieWriter::run()
{
    QuietFfmpegLog quiet;
    while (true) {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_items.empty(); });
            if (m_items.empty()) return;  // stopping, and everything queued is written
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        if (!hasFailed()) {
            if (item.converted.frame)
                encodeConverted(std::move(item.converted), item.time);
            else if (item.track == kVideoItem)
                encodeVideo(std::move(item.frame), item.time);
            else if (item.track == kPauseItem)
                writeOutAtPause(item.time);
            else
                placeAudio(m_audio[std::size_t(item.track)], item.samples, item.time);
        }
        if (item.track == kVideoItem) {
            std::lock_guard lock(m_mutex);
            --m_queuedVideo;
        }
    }
}

void FfmpegMovieWriter::stopWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable()) m_worker.join();
}

void FfmpegMovieWriter::encodeVideo(QImage image, double time)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    // The encoder's own frame is written in place: it is only copied when the encoder still
    // holds the previous picture.
    if (av_frame_make_writable(m_yuv.get()) < 0) return fail(MovieWriteError::WriteFailed);
    // A frame of the movie's size loses its odd column or row and is converted in one pass,
    // from the picture's own memory (a grab's shared segment, say), straight into that frame.
    if (image.width() == m_settings.width && image.height() == m_settings.height) {
        if (!m_converter) {
            const auto matrix = m_video->colorspace == AVCOL_SPC_BT709 ? FfmpegYuvConverter::Matrix::bt709
                                                                       : FfmpegYuvConverter::Matrix::bt601;
            m_converter = std::make_unique<FfmpegYuvConverter>(matrix, FfmpegYuvConverter::bandsFor(m_encodedHeight));
        }
        m_converter->convert(image.constBits(), int(image.bytesPerLine()), *m_yuv);
    } else {
        // Another size is scaled.
        if (!m_scaler || image.size() != m_scalerSource) {
            m_scaler = makeScaler(image.size(), QSize(m_encodedWidth, m_encodedHeight),
                                  m_video->colorspace == AVCOL_SPC_BT709);
            m_scalerSource = image.size();
        }
        if (!m_scaler) return fail(MovieWriteError::WriteFailed);
        const std::uint8_t* const source[4] = {image.constBits(), nullptr, nullptr, nullptr};
        const int sourceStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
        const int scaled = sws_scale(m_scaler.get(), source, sourceStride, 0, image.height(), m_yuv->data,
                                     m_yuv->linesize);
        if (scaled != m_encodedHeight) return fail(MovieWriteError::WriteFailed);
    }
    // The picture is let go before the encoder works, so its memory serves the next grab.
    image = QImage();
    sendVideo(*m_yuv, time);
}

void FfmpegMovieWriter::encodeConverted(ConvertedFrame converted, double time)
{
    sendVideo(*converted.frame, time);
    std::lock_guard lock(m_mutex);
    m_freeConverted.push_back(std::move(converted));
}

void FfmpegMovieWriter::sendVideo(AVFrame& frame, double time)
{
    std::int64_t pts = std::llround(time * kVideoTimeScale);
    if (pts <= m_lastVideoPts) pts = m_lastVideoPts + 1;
    m_lastVideoPts = pts;
    frame.pts = pts;
    const int sent = avcodec_send_frame(m_video.get(), &frame);
    if (sent < 0) return fail(MovieWriteError::WriteFailed);
    drain(*m_video, *m_videoStream, true);
}

void FfmpegMovieWriter::placeAudio(AudioTrack& track, std::span<const float> samples, double time)
{
    const auto channels = std::size_t(track.channels);
    std::size_t frames = samples.size() / channels;
    std::size_t skip = 0;
    // The encoder puts initial_padding priming samples before the sound, and a fragmented
    // movie has no edit list to hide them: the sound is placed that much earlier, so what
    // plays at a time is what was heard then.
    const std::int64_t position =
        std::llround(time * track.sampleRate) - (hidesPriming() ? 0 : track.codec->initial_padding);
    const auto tolerance = std::int64_t(kAudioTolerance * track.sampleRate);
    const std::int64_t drift = position - track.placed;
    if (drift > tolerance) {
        for (auto& channel : track.pending) channel.insert(channel.end(), std::size_t(drift), 0.0f);
        track.placed += drift;
    } else if (drift < -tolerance) {
        skip = std::min(frames, std::size_t(-drift));
    }
    for (std::size_t i = skip; i < frames; ++i)
        for (std::size_t c = 0; c < channels; ++c)
            track.pending[c].push_back(samples[i * channels + c]);
    track.placed += std::int64_t(frames - skip);
    encodeAudio(track, false);
}

void FfmpegMovieWriter::encodeAudio(AudioTrack& track, bool flush)
{
    AVCodecContext& codec = *track.codec;
    const auto frameSize = std::size_t(codec.frame_size);
    while (track.pendingCount() >= frameSize || (flush && track.pendingCount() > 0)) {
        const std::size_t count = std::min(frameSize, track.pendingCount());
        if (av_frame_make_writable(track.frame.get()) < 0) return fail(MovieWriteError::WriteFailed);
        track.frame->nb_samples = int(count);
        for (std::size_t c = 0; c < track.pending.size(); ++c)
            std::copy_n(track.pending[c].begin() + std::ptrdiff_t(track.pendingOffset), count,
                        reinterpret_cast<float*>(track.frame->data[c]));
        track.pendingOffset += count;
        // Packets start at 0, or at minus the priming where the muxer's edit list hides it.
        track.frame->pts = track.sent + (hidesPriming() ? 0 : track.codec->initial_padding);
        track.sent += std::int64_t(count);
        if (avcodec_send_frame(&codec, track.frame.get()) < 0) return fail(MovieWriteError::WriteFailed);
        drain(codec, *track.stream, false);
    }
    if (track.pendingOffset > 1 << 16) {
        for (auto& channel : track.pending)
            channel.erase(channel.begin(), channel.begin() + std::ptrdiff_t(track.pendingOffset));
        track.pendingOffset = 0;
    }
}

void FfmpegMovieWriter::drain(AVCodecContext& codec, AVStream& stream, bool isVideo)
{
    while (true) {
        const int received = avcodec_receive_packet(&codec, m_packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) return fail(MovieWriteError::WriteFailed);
        if (isVideo)
            writeVideoPacket(*m_packet);
        else
            write(*m_packet, codec, stream);
        av_packet_unref(m_packet.get());
    }
}

void FfmpegMovieWriter::writeVideoPacket(AVPacket& packet)
{
    if (m_settings.exportEncoding) {
        // A whole movie: the muxer times packets by their decode times; each lasts a frame.
        packet.duration = kVideoTimeScale / std::max(1, m_settings.expectedFrameRate);
        write(packet, *m_video, *m_videoStream);
        return;
    }
    // The held packet lasts until this one; the newest is held in its place.
    if (m_hasHeldVideo) {
        m_heldVideo->duration = std::max<std::int64_t>(1, packet.pts - m_heldVideo->pts);
        write(*m_heldVideo, *m_video, *m_videoStream);
    }
    av_packet_unref(m_heldVideo.get());
    av_packet_move_ref(m_heldVideo.get(), &packet);
    m_hasHeldVideo = true;
}

void FfmpegMovieWriter::writeHeldVideo(std::optional<double> until)
{
    if (!m_hasHeldVideo) return;
    const std::int64_t nominal = kVideoTimeScale / std::max(1, m_settings.expectedFrameRate);
    const std::int64_t untilEnd = until ? std::llround(*until * kVideoTimeScale) - m_heldVideo->pts : 0;
    m_heldVideo->duration = untilEnd > 0 ? untilEnd : nominal;
    write(*m_heldVideo, *m_video, *m_videoStream);
    m_hasHeldVideo = false;
}

void FfmpegMovieWriter::flushAtPause(double time)
{
    if (m_settings.exportEncoding || !std::isfinite(time)) return;
    // Refused only once the writer failed or is finishing, which the appends report.
    (void)enqueue({kPauseItem, {}, {}, {}, time});
}

void FfmpegMovieWriter::writeOutAtPause(double time)
{
    // The encoder keeps frames of its own (one more for each thread), given out only when its
    // stream ends: it is ended here, and a new one, made as the first was, takes the frames
    // after the pause, starting with a key frame, so the next fragment starts with one too.
    const std::string headers = parameterSets(*m_video);
    avcodec_send_frame(m_video.get(), nullptr);
    drain(*m_video, *m_videoStream, true);
    if (hasFailed()) return;
    if (!openVideoEncoder(MovieExportEncoding::Settings::basic)) return fail(MovieWriteError::WriteFailed);
    // The movie's header holds the first encoder's parameter sets: the new one must use the same.
    if (parameterSets(*m_video) != headers) return fail(MovieWriteError::WriteFailed);
    writeHeldVideo(time);  // the last frame lasts until the pause
    if (hasFailed()) return;
    // The fragment is cut with every packet given so far, the sound's too, and goes to the disk.
    const int cut = av_write_frame(m_muxer.get(), nullptr);
    if (cut < 0) return failFile(cut);
    avio_flush(m_muxer->pb);
    if (m_muxer->pb->error < 0) return failFile(m_muxer->pb->error);
    m_keptBytes = avio_tell(m_muxer->pb);
    m_keptVideoEnd = m_writtenVideoEnd;
    // The next fragment starts at its own first times, not where the last frame was said to
    // end: a frame grabbed before the pause may still come, and the first after it may come late.
    if (av_opt_set(m_muxer->priv_data, "movflags", "+frag_discont", 0) < 0) fail(MovieWriteError::WriteFailed);
}

void FfmpegMovieWriter::write(AVPacket& packet, const AVCodecContext& codec, const AVStream& stream)
{
    if (hasFailed()) return;
    packet.stream_index = stream.index;
    av_packet_rescale_ts(&packet, codec.time_base, stream.time_base);
    const double end = double(packet.pts + std::max<std::int64_t>(0, packet.duration)) * av_q2d(stream.time_base);
    const int written = av_write_frame(m_muxer.get(), &packet);
    if (written < 0) return failFile(written);
    if (!m_settings.exportEncoding) {
        // Every packet is flushed as it is written, so what the file was given is on the disk.
        const std::int64_t at = avio_tell(m_muxer->pb);
        if (at > m_keptBytes) {
            m_keptBytes = at;
            m_keptVideoEnd = m_writtenVideoEnd;
        }
        if (&stream == m_videoStream) m_writtenVideoEnd = std::max(m_writtenVideoEnd, end);
    }
}

void FfmpegMovieWriter::failFile(int averror)
{
    m_fileFailed = true;
    fail(movieWriteErrorFor(averror));
}

std::expected<void, MovieWriteError> FfmpegMovieWriter::finish(std::optional<double> endTime)
{
    stopWorker();
    QuietFfmpegLog quiet;
    if (!hasFailed()) {
        for (auto& track : m_audio) {
            if (endTime) {  // sound past the end is cut
                const std::int64_t end = std::llround(*endTime * track.sampleRate) -
                                         (hidesPriming() ? 0 : track.codec->initial_padding);
                const auto keep = std::size_t(std::max<std::int64_t>(
                    0, std::min<std::int64_t>(std::int64_t(track.pendingCount()),
                                              end - track.sent)));
                for (auto& channel : track.pending)
                    channel.resize(track.pendingOffset + keep);
            }
            encodeAudio(track, true);
            avcodec_send_frame(track.codec.get(), nullptr);
            drain(*track.codec, *track.stream, false);
        }
        avcodec_send_frame(m_video.get(), nullptr);
        drain(*m_video, *m_videoStream, true);
        writeHeldVideo(endTime);
    }
    // The trailer closes the last fragment; with the disk full it fails, but every fragment
    // written before stays readable.
    if (m_headerWritten) {
        const int trailer = av_write_trailer(m_muxer.get());
        if (trailer < 0) failFile(trailer);
        m_headerWritten = false;
    }
    if (m_muxer && m_muxer->pb) {
        avio_flush(m_muxer->pb);
        if (m_muxer->pb->error < 0) failFile(m_muxer->pb->error);
    }
    m_muxer.reset();
    if (m_fileFailed && !m_settings.exportEncoding) {
        // The fragment the disk refused is cut off: what stays plays to its end, with no part
        // a reader would stumble on.
        std::error_code ignored;
        std::filesystem::resize_file(m_settings.file, std::uintmax_t(m_keptBytes), ignored);
    }
    if (auto failed = failure()) return std::unexpected(*failed);
    return {};
}

void FfmpegMovieWriter::cancel()
{
    stopWorker();
    m_muxer.reset();
    std::error_code ignored;
    std::filesystem::remove(m_settings.file, ignored);
}

}  // namespace

std::expected<std::unique_ptr<MovieWriter>, MovieWriteError> FfmpegMovieWriterFactory::create(
    const MovieWriterSettings& settings)
{
    auto writer = FfmpegMovieWriter::open(settings);
    if (!writer) return std::unexpected(writer.error());
    return std::unique_ptr<MovieWriter>(std::move(*writer));
}

}  // namespace platform
