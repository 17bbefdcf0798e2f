#include "platform/linux/FfmpegAudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform {

void ResamplerFreer::operator()(SwrContext* resampler) const { swr_free(&resampler); }

// The movie opened for the streams its decoders read. A decoder's packets come in the file's
// order; reading one stream's next packet keeps the packets of the others on the way for their
// decoders, and drops those of a stream whose decoder is gone.
class FfmpegAudioDecoder::Demuxer {
public:
    Demuxer(FfmpegContainer movie, const std::vector<int>& streams) : m_movie(std::move(movie))
    {
        for (int stream : streams) m_waiting[stream];
        AVFormatContext* format = m_movie.format();
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = waitingFor(int(i)) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    AVFormatContext* format() const { return m_movie.format(); }

    // The next packet of `stream` into `packet`; false at the end of the file or on an error.
    bool read(int stream, AVPacket* packet)
    {
        if (auto* queue = waitingFor(stream); queue && !queue->empty()) {
            av_packet_move_ref(packet, queue->front().get());
            queue->pop_front();
            return true;
        }
        while (av_read_frame(m_movie.format(), packet) >= 0) {
            if (packet->stream_index == stream) return true;
            if (auto* queue = waitingFor(packet->stream_index)) {
                Packet kept(av_packet_alloc());
                if (kept) {
                    av_packet_move_ref(kept.get(), packet);
                    queue->push_back(std::move(kept));
                }
            }
            av_packet_unref(packet);
        }
        return false;
    }

    void release(int stream) { m_waiting.erase(stream); }

private:
    std::deque<Packet>* waitingFor(int stream)
    {
        const auto found = m_waiting.find(stream);
        return found != m_waiting.end() ? &found->second : nullptr;
    }

    FfmpegContainer m_movie;
    std::map<int, std::deque<Packet>> m_waiting;  // by stream
};

FfmpegAudioDecoder::FfmpegAudioDecoder(std::shared_ptr<Demuxer> demuxer, int sampleRate, int channels)
    : m_demuxer(std::move(demuxer)), m_sampleRate(sampleRate), m_channels(channels)
{
}

FfmpegAudioDecoder::~FfmpegAudioDecoder()
{
    if (m_demuxer) m_demuxer->release(m_stream);
}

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
    if (stream < 0) stream = av_find_best_stream(movie->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    auto demuxer = std::make_shared<Demuxer>(std::move(*movie), std::vector<int>{stream});
    auto decoder = std::make_unique<FfmpegAudioDecoder>(std::move(demuxer), sampleRate, channels);
    if (!decoder->start(stream, std::isfinite(startSeconds) ? std::max(startSeconds, 0.0) : 0.0))
        return std::unexpected(MovieError::Unreadable);
    return decoder;
}

std::expected<std::vector<std::unique_ptr<FfmpegAudioDecoder>>, MovieError> FfmpegAudioDecoder::openTogether(
    const std::filesystem::path& file, const std::vector<int>& streams, double startSeconds, int sampleRate,
    int channels)
{
    const QuietFfmpegLog quiet;
    auto movie = FfmpegContainer::open(file, streams);
    if (!movie) return std::unexpected(movie.error());
    const auto demuxer = std::make_shared<Demuxer>(std::move(*movie), streams);
    std::vector<std::unique_ptr<FfmpegAudioDecoder>> decoders;
    for (int stream : streams) {
        auto decoder = std::make_unique<FfmpegAudioDecoder>(demuxer, sampleRate, channels);
        // Each seeks every stream to the same place before any is read.
        if (!decoder->start(stream, std::isfinite(startSeconds) ? std::max(startSeconds, 0.0) : 0.0))
            return std::unexpected(MovieError::Unreadable);
        decoders.push_back(std::move(decoder));
    }
    return decoders;
}

bool FfmpegAudioDecoder::start(int stream, double startSeconds)
{
    AVFormatContext* format = m_demuxer->format();
    if (stream < 0 || unsigned(stream) >= format->nb_streams) return false;
    AVStream* audio = format->streams[stream];
    if (audio->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) return false;
    m_stream = stream;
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
    const AVStream* audio = m_demuxer->format()->streams[m_stream];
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
        if (!m_demuxer->read(m_stream, m_packet.get())) {
            m_draining = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        avcodec_send_packet(m_decoder.get(), m_packet.get());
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
