#include "platform/linux/FfmpegAudioDecoder.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform {

void ResamplerFreer::operator()(SwrContext* resampler) const { swr_free(&resampler); }

FfmpegAudioDecoder::FfmpegAudioDecoder(FfmpegContainer movie, int sampleRate, int channels)
    : m_movie(std::move(movie)), m_sampleRate(sampleRate), m_channels(channels)
{
}

FfmpegAudioDecoder::~FfmpegAudioDecoder() = default;

std::vector<int> FfmpegAudioDecoder::audioStreams(const std::filesystem::path& file)
{
    const QuietFfmpegLog quiet;
    std::vector<int> streams;
    auto movie = FfmpegContainer::open(file);
    if (!movie) return streams;
    AVFormatContext* format = movie->format();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) streams.push_back(int(i));
    return streams;
}

std::expected<std::unique_ptr<FfmpegAudioDecoder>, MovieError> FfmpegAudioDecoder::open(
    const std::filesystem::path& file, int stream, double startSeconds, int sampleRate, int channels)
{
    const QuietFfmpegLog quiet;
    auto movie = FfmpegContainer::open(file, stream >= 0 ? std::optional(stream) : std::nullopt);
    if (!movie) return std::unexpected(movie.error());
    auto decoder = std::make_unique<FfmpegAudioDecoder>(std::move(*movie), sampleRate, channels);
    if (!decoder->start(stream, std::isfinite(startSeconds) ? std::max(startSeconds, 0.0) : 0.0))
        return std::unexpected(MovieError::Unreadable);
    return decoder;
}

bool FfmpegAudioDecoder::start(int stream, double startSeconds)
{
    AVFormatContext* format = m_movie.format();
    if (stream < 0) stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0 || unsigned(stream) >= format->nb_streams) return false;
    AVStream* audio = format->streams[stream];
    if (audio->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) return false;
    m_stream = stream;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodec* codec = avcodec_find_decoder(audio->codecpar->codec_id);
    if (!codec) return false;
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), audio->codecpar) < 0) return false;
    m_decoder->thread_count = 1;
    if (avcodec_open2(m_decoder.get(), codec, nullptr) < 0) return false;

    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, m_channels);
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_FLT, m_sampleRate,
                            &m_decoder->ch_layout, m_decoder->sample_fmt, m_decoder->sample_rate, 0,
                            nullptr) < 0)
        return false;
    m_resampler.reset(resampler);
    if (swr_init(resampler) < 0) return false;
    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    if (!m_packet || !m_frame) return false;

    // Output frames are counted from the stream's start; those before the start time drop.
    m_startSample = std::llround(startSeconds * m_sampleRate);
    m_handedOut = 0;
    // An encoder fills the last packet with padding (AAC codes whole frames of 1024): the stream's
    // own duration says where the sound ends, so a loop read back has no gap at its seam.
    if (audio->duration != AV_NOPTS_VALUE && audio->duration > 0)
        m_endSample = std::llround(double(audio->duration) * av_q2d(audio->time_base) * m_sampleRate);
    if (startSeconds > 0) {
        const std::int64_t target = av_rescale_q(std::llround(startSeconds * AV_TIME_BASE),
                                                 AV_TIME_BASE_Q, audio->time_base);
        av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
    }
    return true;
}

bool FfmpegAudioDecoder::decodeMore()
{
    AVFormatContext* format = m_movie.format();
    const AVStream* audio = format->streams[m_stream];
    while (true) {
        const int received = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (received == 0) {
            if (!m_haveOrigin) {
                // Where this first frame lies, in output frames from the stream's start.
                const std::int64_t pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE
                                             ? m_frame->best_effort_timestamp
                                             : 0;
                const std::int64_t origin = audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0;
                const double seconds = double(pts - origin) * av_q2d(audio->time_base);
                m_skip = m_startSample - std::llround(seconds * m_sampleRate);
                m_haveOrigin = true;
            }
            const int capacity = swr_get_out_samples(m_resampler.get(), m_frame->nb_samples);
            std::vector<float> converted(std::size_t(std::max(capacity, 0)) * std::size_t(m_channels));
            auto* out = reinterpret_cast<std::uint8_t*>(converted.data());
            const int made = swr_convert(m_resampler.get(), &out, capacity,
                                         const_cast<const std::uint8_t**>(m_frame->extended_data),
                                         m_frame->nb_samples);
            av_frame_unref(m_frame.get());
            if (made <= 0) continue;
            converted.resize(std::size_t(made) * std::size_t(m_channels));
            m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_pendingOffset));
            m_pendingOffset = 0;
            if (m_skip < 0) {
                // The stream starts after the start time: silence up to it.
                m_pending.insert(m_pending.end(), std::size_t(-m_skip) * std::size_t(m_channels), 0.0f);
                m_skip = 0;
            }
            const auto drop = std::min<std::int64_t>(m_skip, made);
            m_skip -= drop;
            m_pending.insert(m_pending.end(), converted.begin() + std::ptrdiff_t(drop * m_channels),
                             converted.end());
            return true;
        }
        if (received == AVERROR_EOF) return false;
        if (received != AVERROR(EAGAIN)) return false;
        if (m_draining) return false;
        const int read = av_read_frame(format, m_packet.get());
        if (read < 0) {
            m_draining = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream) avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
    }
}

int FfmpegAudioDecoder::read(float* samples, int frames)
{
    const QuietFfmpegLog quiet;
    const auto channels = std::size_t(m_channels);
    if (m_endSample) frames = int(std::clamp<std::int64_t>(*m_endSample - m_startSample - m_handedOut, 0, frames));
    int written = 0;
    while (written < frames) {
        const std::size_t available = (m_pending.size() - m_pendingOffset) / channels;
        if (available == 0) {
            if (m_ended || !decodeMore()) {
                m_ended = true;
                break;
            }
            continue;
        }
        const std::size_t take = std::min(available, std::size_t(frames - written));
        std::copy_n(m_pending.begin() + std::ptrdiff_t(m_pendingOffset), take * channels,
                    samples + std::size_t(written) * channels);
        m_pendingOffset += take * channels;
        written += int(take);
    }
    m_handedOut += written;
    return written;
}

}  // namespace platform
