#include "platform/linux/FfmpegAudioFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "foundation/AtomicFile.h"
#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/FfmpegMovieWriter.h"

namespace platform {

namespace {

class FfmpegAudioFileWriter final : public AudioFileWriter {
public:
    explicit FfmpegAudioFileWriter(AudioFileSettings settings) : m_settings(std::move(settings)) {}
    ~FfmpegAudioFileWriter() override
    {
        if (m_open) cancel();
    }

    std::expected<void, MovieWriteError> setUp()
    {
        installQuietFfmpegLog();
        QuietFfmpegLog quiet;
        const bool wav = m_settings.format == AudioFileSettings::Format::wav;
        AVFormatContext* raw = nullptr;
        const std::string path = m_settings.file.string();
        if (avformat_alloc_output_context2(&raw, nullptr, wav ? "wav" : "ipod", path.c_str()) < 0 || !raw)
            return std::unexpected(MovieWriteError::EncoderUnavailable);
        m_muxer.reset(raw);
        const AVCodec* encoder = avcodec_find_encoder(wav ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_AAC);
        if (!encoder) return std::unexpected(MovieWriteError::EncoderUnavailable);
        m_codec.reset(avcodec_alloc_context3(encoder));
        AVCodecContext& codec = *m_codec;
        m_channels = std::max(1, m_settings.channelCount);
        codec.sample_fmt = wav ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
        codec.sample_rate = m_settings.sampleRate;
        av_channel_layout_default(&codec.ch_layout, m_channels);
        if (!wav) codec.bit_rate = m_settings.bitRate;
        codec.time_base = {1, m_settings.sampleRate};
        if (m_muxer->oformat->flags & AVFMT_GLOBALHEADER) codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(&codec, encoder, nullptr) < 0) return std::unexpected(MovieWriteError::EncoderUnavailable);
        m_stream = avformat_new_stream(m_muxer.get(), nullptr);
        if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, &codec) < 0)
            return std::unexpected(MovieWriteError::WriteFailed);
        m_stream->time_base = codec.time_base;
        m_frameSize = codec.frame_size > 0 ? codec.frame_size : 4096;
        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_frame || !m_packet) return std::unexpected(MovieWriteError::WriteFailed);
        m_frame->format = codec.sample_fmt;
        m_frame->sample_rate = codec.sample_rate;
        m_frame->nb_samples = m_frameSize;
        if (av_channel_layout_copy(&m_frame->ch_layout, &codec.ch_layout) < 0 ||
            av_frame_get_buffer(m_frame.get(), 0) < 0)
            return std::unexpected(MovieWriteError::WriteFailed);
        const std::string url = "file:" + path;  // only the file protocol
        // Made first with the permissions the program gives its files there.
        if (auto made = foundation::createEmptyFile(path); !made)
            return std::unexpected(made.error().code == ENOSPC ? MovieWriteError::DiskFull : MovieWriteError::CannotCreate);
        if (const int opened = avio_open(&m_muxer->pb, url.c_str(), AVIO_FLAG_WRITE); opened < 0)
            return std::unexpected(opened == AVERROR(ENOSPC) ? MovieWriteError::DiskFull : MovieWriteError::CannotCreate);
        m_open = true;
        if (const int header = avformat_write_header(m_muxer.get(), nullptr); header < 0)
            return std::unexpected(movieWriteErrorFor(header));
        return {};
    }

    std::expected<void, MovieWriteError> append(std::span<const float> samples) override
    {
        QuietFfmpegLog quiet;
        m_pending.insert(m_pending.end(), samples.begin(), samples.end());
        return encode(false);
    }

    std::expected<void, MovieWriteError> finish() override
    {
        QuietFfmpegLog quiet;
        auto result = encode(true);
        if (result) {
            avcodec_send_frame(m_codec.get(), nullptr);
            result = drain();
        }
        if (result) {
            if (const int trailer = av_write_trailer(m_muxer.get()); trailer < 0) result = std::unexpected(movieWriteErrorFor(trailer));
        }
        if (m_muxer && m_muxer->pb) {
            avio_flush(m_muxer->pb);
            if (result && m_muxer->pb->error < 0) result = std::unexpected(movieWriteErrorFor(m_muxer->pb->error));
        }
        m_muxer.reset();
        m_open = false;
        return result;
    }

    void cancel() override
    {
        m_muxer.reset();
        m_open = false;
        std::error_code ignored;
        std::filesystem::remove(m_settings.file, ignored);
    }

private:
    std::expected<void, MovieWriteError> encode(bool flush)
    {
        const auto channels = std::size_t(m_channels);
        while (m_pending.size() - m_offset >= std::size_t(m_frameSize) * channels ||
               (flush && m_pending.size() > m_offset)) {
            const int count = int(std::min<std::size_t>(std::size_t(m_frameSize), (m_pending.size() - m_offset) / channels));
            if (count <= 0) break;
            if (av_frame_make_writable(m_frame.get()) < 0) return std::unexpected(MovieWriteError::WriteFailed);
            m_frame->nb_samples = count;
            const float* in = m_pending.data() + m_offset;
            if (m_codec->sample_fmt == AV_SAMPLE_FMT_S16) {
                auto* out = reinterpret_cast<std::int16_t*>(m_frame->data[0]);
                for (std::size_t i = 0; i < std::size_t(count) * channels; ++i)
                    out[i] = std::int16_t(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
            } else {
                for (std::size_t c = 0; c < channels; ++c) {
                    auto* out = reinterpret_cast<float*>(m_frame->data[c]);
                    for (int i = 0; i < count; ++i) out[i] = in[std::size_t(i) * channels + c];
                }
            }
            m_offset += std::size_t(count) * channels;
            m_frame->pts = m_sent;
            m_sent += count;
            if (avcodec_send_frame(m_codec.get(), m_frame.get()) < 0) return std::unexpected(MovieWriteError::WriteFailed);
            if (auto drained = drain(); !drained) return drained;
        }
        if (m_offset > (1u << 16)) {
            m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_offset));
            m_offset = 0;
        }
        return {};
    }

    std::expected<void, MovieWriteError> drain()
    {
        while (true) {
            const int received = avcodec_receive_packet(m_codec.get(), m_packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return {};
            if (received < 0) return std::unexpected(MovieWriteError::WriteFailed);
            m_packet->stream_index = m_stream->index;
            av_packet_rescale_ts(m_packet.get(), m_codec->time_base, m_stream->time_base);
            const int written = av_write_frame(m_muxer.get(), m_packet.get());
            av_packet_unref(m_packet.get());
            if (written < 0) return std::unexpected(movieWriteErrorFor(written));
        }
    }

    AudioFileSettings m_settings;
    Muxer m_muxer;
    CodecContext m_codec;
    AVStream* m_stream = nullptr;
    Frame m_frame;
    Packet m_packet;
    int m_channels = 2;
    int m_frameSize = 1024;
    std::vector<float> m_pending;
    std::size_t m_offset = 0;
    std::int64_t m_sent = 0;
    bool m_open = false;
};

}  // namespace

std::expected<std::unique_ptr<AudioFileWriter>, MovieWriteError> FfmpegAudioFileWriterFactory::create(
    const AudioFileSettings& settings)
{
    auto writer = std::make_unique<FfmpegAudioFileWriter>(settings);
    if (auto ready = writer->setUp(); !ready) {
        writer->cancel();
        return std::unexpected(ready.error());
    }
    return writer;
}

}  // namespace platform
