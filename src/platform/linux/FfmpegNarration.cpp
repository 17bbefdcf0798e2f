// The narration of a movie for speech recognition: ffmpegExtractNarration() and ffmpegReadSpeechSamples()
// (declared in FfmpegNarration.h).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <optional>

#include "platform/linux/FfmpegNarration.h"
#include "platform/linux/FfmpegContainer.h"
#include "foundation/AtomicFile.h"
#include "platform/linux/FfmpegHandles.h"

namespace platform {

namespace {

struct NarrationResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using Resampler = std::unique_ptr<SwrContext, NarrationResamplerFreer>;
struct FifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using Fifo = std::unique_ptr<AVAudioFifo, FifoFreer>;
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

std::vector<int> audioStreams(AVFormatContext* format) {
    std::vector<int> streams;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) streams.push_back(static_cast<int>(i));
    }
    return streams;
}

// The microphone is recorded as a mono track beside stereo system sound.
int narrationStream(AVFormatContext* format, const std::vector<int>& streams) {
    for (const int index : streams) {
        if (format->streams[index]->codecpar->ch_layout.nb_channels == 1) return index;
    }
    return streams.back();
}

std::optional<CodecContext> openDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) return std::nullopt;
    CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) return std::nullopt;
    decoder->pkt_timebase = stream.time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return std::nullopt;
    return decoder;
}

Output openOutput(const std::filesystem::path& destination) {
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "ipod", destination.c_str()) < 0 || !raw) return Output();
    Output output(raw);
    return output;
}

bool startWriting(AVFormatContext& output, const std::filesystem::path& destination) {
    // Only the file protocol: a path never reaches another of FFmpeg's protocols.
    const std::string url = "file:" + destination.string();
    // Made first with the permissions the program gives its files there.
    if (!foundation::createEmptyFile(destination)) return false;
    return avio_open(&output.pb, url.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(&output, nullptr) >= 0;
}

// AAC as it is, with its times moved so the file starts at 0.
bool copyTrack(AVFormatContext* input, int index, const std::filesystem::path& destination, std::int64_t origin) {
    Output output = openOutput(destination);
    if (!output) return false;
    AVStream* source = input->streams[index];
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0) return false;
    stream->codecpar->codec_tag = 0;
    stream->time_base = source->time_base;
    if (!startWriting(*output, destination)) return false;
    Packet packet(av_packet_alloc());
    while (packet && av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (packet->pts != AV_NOPTS_VALUE) packet->pts -= origin;
            if (packet->dts != AV_NOPTS_VALUE) packet->dts -= origin;
            packet->stream_index = 0;
            av_packet_rescale_ts(packet.get(), source->time_base, stream->time_base);
            packet->pos = -1;
            if (av_interleaved_write_frame(output.get(), packet.get()) < 0) return false;
        }
        av_packet_unref(packet.get());
    }
    return av_write_trailer(output.get()) >= 0;
}

// Anything else is decoded and written again as mono AAC.
bool encodeTrack(AVFormatContext* input, int index, const std::filesystem::path& destination) {
    AVStream* source = input->streams[index];
    auto decoder = openDecoder(*source);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    Output output = openOutput(destination);
    if (!decoder || !aac || !output) return false;
    CodecContext encoder(avcodec_alloc_context3(aac));
    if (!encoder) return false;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = (*decoder)->sample_rate > 0 ? (*decoder)->sample_rate : 48000;
    av_channel_layout_default(&encoder->ch_layout, 1);
    encoder->bit_rate = 96000;
    encoder->time_base = {1, encoder->sample_rate};
    if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.get(), aac, nullptr) < 0) return false;
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0) return false;
    stream->time_base = encoder->time_base;

    SwrContext* rawResampler = nullptr;
    if (swr_alloc_set_opts2(&rawResampler, &encoder->ch_layout, AV_SAMPLE_FMT_FLTP, encoder->sample_rate,
                            &(*decoder)->ch_layout, (*decoder)->sample_fmt, (*decoder)->sample_rate, 0, nullptr) < 0) {
        return false;
    }
    Resampler resampler(rawResampler);
    if (swr_init(resampler.get()) < 0 || !startWriting(*output, destination)) return false;
    Fifo fifo(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, encoder->frame_size));
    Frame decoded(av_frame_alloc());
    Frame converted(av_frame_alloc());
    Packet packet(av_packet_alloc());
    Packet encodedPacket(av_packet_alloc());
    if (!fifo || !decoded || !converted || !packet || !encodedPacket) return false;
    std::int64_t written = 0;

    const auto drainEncoder = [&]() {
        while (avcodec_receive_packet(encoder.get(), encodedPacket.get()) >= 0) {
            encodedPacket->stream_index = 0;
            av_packet_rescale_ts(encodedPacket.get(), encoder->time_base, stream->time_base);
            if (av_interleaved_write_frame(output.get(), encodedPacket.get()) < 0) return false;
        }
        return true;
    };
    const auto encodeFrom = [&](bool flush) {
        while (av_audio_fifo_size(fifo.get()) >= encoder->frame_size ||
               (flush && av_audio_fifo_size(fifo.get()) > 0)) {
            Frame frame(av_frame_alloc());
            frame->nb_samples = std::min(av_audio_fifo_size(fifo.get()), encoder->frame_size);
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = encoder->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
            if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
            av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->data), frame->nb_samples);
            frame->pts = written;
            written += frame->nb_samples;
            if (avcodec_send_frame(encoder.get(), frame.get()) < 0 || !drainEncoder()) return false;
        }
        return true;
    };
    const auto convert = [&](const AVFrame* in) {
        const int capacity = swr_get_out_samples(resampler.get(), in ? in->nb_samples : 0);
        if (capacity <= 0) return true;
        av_frame_unref(converted.get());
        converted->format = AV_SAMPLE_FMT_FLTP;
        converted->nb_samples = capacity;
        av_channel_layout_copy(&converted->ch_layout, &encoder->ch_layout);
        if (av_frame_get_buffer(converted.get(), 0) < 0) return false;
        const int count = swr_convert(resampler.get(), converted->data, capacity,
                                      in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                      in ? in->nb_samples : 0);
        if (count < 0) return false;
        av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(converted->data), count);
        return encodeFrom(false);
    };
    const auto drainDecoder = [&]() {
        while (avcodec_receive_frame(decoder->get(), decoded.get()) >= 0) {
            if (!convert(decoded.get())) return false;
        }
        return true;
    };
    while (av_read_frame(input, packet.get()) >= 0) {
        bool ok = true;
        if (packet->stream_index == index) {
            avcodec_send_packet(decoder->get(), packet.get());  // a damaged packet is skipped
            ok = drainDecoder();
        }
        av_packet_unref(packet.get());
        if (!ok) return false;
    }
    avcodec_send_packet(decoder->get(), nullptr);
    if (!drainDecoder() || !convert(nullptr) || !encodeFrom(true)) return false;
    avcodec_send_frame(encoder.get(), nullptr);
    return drainEncoder() && av_write_trailer(output.get()) >= 0;
}

}  // namespace


std::expected<NarrationFile, NarrationError> ffmpegExtractNarration(const std::filesystem::path& movie,
                                                            const std::filesystem::path& destination) {
    QuietFfmpegLog quiet;
    auto container = FfmpegContainer::open(movie);
    if (!container) return std::unexpected(NarrationError::unreadable);
    AVFormatContext* format = container->format();
    const auto streams = audioStreams(format);
    if (streams.empty()) return std::unexpected(NarrationError::noNarrationTrack);
    const int index = narrationStream(format, streams);
    const AVStream* stream = format->streams[index];
    const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const double offset = std::max(0.0, static_cast<double>(origin) * av_q2d(stream->time_base));

    std::error_code ignored;
    const bool written = stream->codecpar->codec_id == AV_CODEC_ID_AAC ? copyTrack(format, index, destination, origin)
                                                                        : encodeTrack(format, index, destination);
    if (!written) {
        std::filesystem::remove(destination, ignored);
        return std::unexpected(NarrationError::unreadable);
    }
    return NarrationFile{destination, offset};
}

std::expected<void, NarrationError> ffmpegReadSpeechSamples(const std::filesystem::path& file,
                                                             const SpeechAudio::Take& take,
                                                             const SpeechRecognizer::CancelCheck& isCancelled) {
    QuietFfmpegLog quiet;
    auto container = FfmpegContainer::open(file);
    if (!container) return std::unexpected(NarrationError::unreadable);
    AVFormatContext* format = container->format();
    const auto streams = audioStreams(format);
    if (streams.empty()) return std::unexpected(NarrationError::noNarrationTrack);
    const int index = streams.front();
    auto decoder = openDecoder(*format->streams[index]);
    if (!decoder) return std::unexpected(NarrationError::unreadable);

    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    SwrContext* rawResampler = nullptr;
    if (swr_alloc_set_opts2(&rawResampler, &mono, AV_SAMPLE_FMT_FLT, SpeechRecognizer::sampleRate,
                            &(*decoder)->ch_layout, (*decoder)->sample_fmt, (*decoder)->sample_rate, 0, nullptr) < 0) {
        return std::unexpected(NarrationError::unreadable);
    }
    Resampler resampler(rawResampler);
    if (swr_init(resampler.get()) < 0) return std::unexpected(NarrationError::unreadable);

    // One decoded frame's samples at a time: the reader keeps nothing of what it handed out.
    std::vector<float> samples;
    bool taking = true;
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    const auto convert = [&](const AVFrame* in) {
        const int capacity = swr_get_out_samples(resampler.get(), in ? in->nb_samples : 0);
        if (capacity <= 0 || !taking) return;
        samples.resize(static_cast<std::size_t>(capacity));
        auto* out = reinterpret_cast<uint8_t*>(samples.data());
        const int count = swr_convert(resampler.get(), &out, capacity,
                                      in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                      in ? in->nb_samples : 0);
        if (count > 0) taking = take(std::span<const float>(samples.data(), static_cast<std::size_t>(count)));
    };
    const auto drain = [&]() {
        while (avcodec_receive_frame(decoder->get(), frame.get()) >= 0) convert(frame.get());
    };
    while (taking && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(decoder->get(), packet.get());
            drain();
        }
        av_packet_unref(packet.get());
        if (isCancelled && isCancelled()) return std::unexpected(NarrationError::cancelled);
    }
    if (!taking) return {};
    avcodec_send_packet(decoder->get(), nullptr);
    drain();
    convert(nullptr);
    return {};
}

}  // namespace platform
