#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <QBuffer>
#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/linux/FfmpegMovieRemuxer.h"
#include "platform/linux/FfmpegContainer.h"
#include "foundation/AtomicFile.h"
#include "platform/linux/FfmpegHandles.h"

namespace platform {

namespace {

bool isCopied(AVMediaType type)
{
    return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_SUBTITLE;
}

// A new output track carrying the source track's samples as they are.
bool addTrack(AVFormatContext* output, const AVStream& source)
{
    if (avformat_query_codec(output->oformat, source.codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) return false;
    AVStream* track = avformat_new_stream(output, nullptr);
    if (!track || avcodec_parameters_copy(track->codecpar, source.codecpar) < 0) return false;
    // The source container's tag may mean nothing in the target; HEVC is tagged the way players
    // outside FFmpeg expect it.
    track->codecpar->codec_tag =
        source.codecpar->codec_id == AV_CODEC_ID_HEVC ? MKTAG('h', 'v', 'c', '1') : 0;
    track->time_base = source.time_base;
    track->avg_frame_rate = source.avg_frame_rate;
    track->r_frame_rate = source.r_frame_rate;
    track->disposition = source.disposition;
    av_dict_copy(&track->metadata, source.metadata, 0);
    for (int i = 0; i < source.nb_side_data; ++i) {
        const AVPacketSideData& data = source.side_data[i];
        std::uint8_t* copy = av_stream_new_side_data(track, data.type, data.size);
        if (!copy) return false;
        std::memcpy(copy, data.data, data.size);
    }
    return true;
}

bool isCoverPicture(const AVStream& stream)
{
    return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// A picture (JPEG) to give a copied movie as its cover.
struct Cover {
    QByteArray jpeg;
    int width = 0;
    int height = 0;
};

// Every sample of `input` copied into `destination`; with a `cover`, that picture in place of
// the movie's own cover.
std::expected<void, MovieRemuxError> copySamples(AVFormatContext* input, const std::filesystem::path& destination,
                                                 MovieContainerType container,
                                                 const std::function<bool()>& isCancelled,
                                                 const Cover* cover = nullptr)
{
    // The "file:" prefix keeps a name like "take:2.mp4" from being read as a protocol. The muxer
    // opens the file again by this name to move the index to the front.
    const std::string url = "file:" + destination.string();
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, container == MovieContainerType::mp4 ? "mp4" : "mov",
                                       url.c_str()) < 0 ||
        !raw) {
        return std::unexpected(MovieRemuxError::writeFailed);
    }
    const Muxer output(raw);
    std::vector<int> trackOf(input->nb_streams, -1);
    int tracks = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream& source = *input->streams[i];
        if (!isCopied(source.codecpar->codec_type)) continue;
        if (cover && isCoverPicture(source)) continue;
        if (!addTrack(output.get(), source)) return std::unexpected(MovieRemuxError::unsupported);
        trackOf[i] = tracks++;
    }
    if (tracks == 0) return std::unexpected(MovieRemuxError::unsupported);
    int coverTrack = -1;
    if (cover) {
        AVStream* picture = avformat_new_stream(output.get(), nullptr);
        if (!picture) return std::unexpected(MovieRemuxError::writeFailed);
        picture->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        picture->codecpar->codec_id = AV_CODEC_ID_MJPEG;
        picture->codecpar->width = cover->width;
        picture->codecpar->height = cover->height;
        picture->disposition = AV_DISPOSITION_ATTACHED_PIC;
        picture->time_base = {1, 90000};
        coverTrack = tracks++;
    }
    av_dict_copy(&output->metadata, input->metadata, 0);

    // Made first with the permissions the program gives its files there.
    if (!foundation::createEmptyFile(destination)) return std::unexpected(MovieRemuxError::writeFailed);
    if (avio_open(&output->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) return std::unexpected(MovieRemuxError::writeFailed);
    AVDictionary* options = nullptr;
    if (container == MovieContainerType::mp4) av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (header < 0) return std::unexpected(MovieRemuxError::unsupported);

    const Packet packet(av_packet_alloc());
    if (!packet) return std::unexpected(MovieRemuxError::writeFailed);
    if (cover) {
        // The muxer keeps the one picture for the index; it is no sample of the movie's time.
        if (av_new_packet(packet.get(), int(cover->jpeg.size())) < 0) return std::unexpected(MovieRemuxError::writeFailed);
        std::memcpy(packet->data, cover->jpeg.constData(), std::size_t(cover->jpeg.size()));
        packet->stream_index = coverTrack;
        packet->flags |= AV_PKT_FLAG_KEY;
        packet->pts = packet->dts = 0;
        if (av_write_frame(output.get(), packet.get()) < 0) return std::unexpected(MovieRemuxError::writeFailed);
        av_packet_unref(packet.get());
    }
    while (true) {
        if (isCancelled && isCancelled()) return std::unexpected(MovieRemuxError::cancelled);
        const int read = av_read_frame(input, packet.get());
        if (read == AVERROR_EOF) break;
        if (read < 0) return std::unexpected(MovieRemuxError::unsupported);
        const int index = packet->stream_index;
        if (index < 0 || static_cast<unsigned>(index) >= trackOf.size() || trackOf[index] < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        AVStream* track = output->streams[trackOf[index]];
        av_packet_rescale_ts(packet.get(), input->streams[index]->time_base, track->time_base);
        packet->stream_index = trackOf[index];
        packet->pos = -1;
        const int written = av_interleaved_write_frame(output.get(), packet.get());  // takes the packet
        if (written < 0) return std::unexpected(MovieRemuxError::writeFailed);
    }
    if (av_write_trailer(output.get()) < 0) return std::unexpected(MovieRemuxError::writeFailed);
    if (avio_closep(&output->pb) < 0) return std::unexpected(MovieRemuxError::writeFailed);
    return {};
}

// The first stream of `type` in `input` (cover art is no video), or -1.
int firstStream(const AVFormatContext& input, AVMediaType type)
{
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream& stream = *input.streams[i];
        if (stream.codecpar->codec_type != type) continue;
        if (type == AVMEDIA_TYPE_VIDEO && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        return int(i);
    }
    return -1;
}

// One input's packets of one stream, read ahead by one so two inputs can be merged in time.
struct PacketSource {
    AVFormatContext* input = nullptr;
    int stream = -1;
    int track = -1;  // in the output
    Packet next{av_packet_alloc()};
    bool ended = false;

    // Reads the next packet of the stream; false on a read error.
    bool advance()
    {
        while (true) {
            const int read = av_read_frame(input, next.get());
            if (read == AVERROR_EOF) {
                ended = true;
                return true;
            }
            if (read < 0) return false;
            if (next->stream_index == stream) return true;
            av_packet_unref(next.get());
        }
    }
    double time() const
    {
        const std::int64_t t = next->dts != AV_NOPTS_VALUE ? next->dts : next->pts;
        return t == AV_NOPTS_VALUE ? 0 : double(t) * av_q2d(input->streams[stream]->time_base);
    }
};

std::expected<void, MovieRemuxError> writeWithSound(AVFormatContext* movie, AVFormatContext* sound,
                                                    const std::filesystem::path& destination)
{
    PacketSource video{movie, firstStream(*movie, AVMEDIA_TYPE_VIDEO), 0};
    PacketSource audio{sound, firstStream(*sound, AVMEDIA_TYPE_AUDIO), 1};
    if (video.stream < 0 || audio.stream < 0 || !video.next || !audio.next)
        return std::unexpected(MovieRemuxError::unsupported);
    const AVStream& videoStream = *movie->streams[video.stream];
    double end = movie->duration > 0 ? double(movie->duration) / AV_TIME_BASE : 0;
    if (videoStream.duration > 0) end = double(videoStream.duration) * av_q2d(videoStream.time_base);

    const std::string url = "file:" + destination.string();
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "mp4", url.c_str()) < 0 || !raw)
        return std::unexpected(MovieRemuxError::writeFailed);
    const Muxer output(raw);
    if (!addTrack(output.get(), videoStream) || !addTrack(output.get(), *sound->streams[audio.stream]))
        return std::unexpected(MovieRemuxError::unsupported);
    if (!foundation::createEmptyFile(destination)) return std::unexpected(MovieRemuxError::writeFailed);
    if (avio_open(&output->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) return std::unexpected(MovieRemuxError::writeFailed);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (header < 0) return std::unexpected(MovieRemuxError::unsupported);

    if (!video.advance() || !audio.advance()) return std::unexpected(MovieRemuxError::unsupported);
    while (!video.ended || !audio.ended) {
        // Sound that starts at or after the video's end is left out.
        if (!audio.ended && end > 0 && audio.time() >= end - 1e-6) {
            av_packet_unref(audio.next.get());
            audio.ended = true;
            continue;
        }
        PacketSource& source = audio.ended || (!video.ended && video.time() <= audio.time()) ? video : audio;
        AVStream* track = output->streams[source.track];
        av_packet_rescale_ts(source.next.get(), source.input->streams[source.stream]->time_base, track->time_base);
        source.next->stream_index = source.track;
        source.next->pos = -1;
        if (av_interleaved_write_frame(output.get(), source.next.get()) < 0)
            return std::unexpected(MovieRemuxError::writeFailed);
        if (!source.advance()) return std::unexpected(MovieRemuxError::unsupported);
    }
    if (av_write_trailer(output.get()) < 0) return std::unexpected(MovieRemuxError::writeFailed);
    if (avio_closep(&output->pb) < 0) return std::unexpected(MovieRemuxError::writeFailed);
    return {};
}

}  // namespace

std::expected<void, MovieRemuxError> ffmpegReplaceMovieSound(const std::filesystem::path& movie,
                                                             const std::filesystem::path& sound,
                                                             const std::filesystem::path& destination)
{
    const QuietFfmpegLog quiet;
    auto pictures = FfmpegContainer::open(movie);
    auto music = FfmpegContainer::open(sound);
    if (!pictures || !music) return std::unexpected(MovieRemuxError::unsupported);
    auto written = writeWithSound(pictures->format(), music->format(), destination);
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
    }
    return written;
}

std::expected<void, MovieRemuxError> ffmpegSetMovieCover(const std::filesystem::path& movie, const QImage& cover,
                                                         const std::filesystem::path& destination)
{
    const QuietFfmpegLog quiet;
    Cover picture{{}, cover.width(), cover.height()};
    QBuffer buffer(&picture.jpeg);
    if (cover.isNull() || !buffer.open(QIODevice::WriteOnly) ||
        !cover.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 90))
        return std::unexpected(MovieRemuxError::unsupported);
    auto input = FfmpegContainer::open(movie);
    if (!input) return std::unexpected(MovieRemuxError::unsupported);
    auto copied = copySamples(input->format(), destination, MovieContainerType::mp4, {}, &picture);
    if (!copied) {
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
    }
    return copied;
}

std::expected<void, MovieRemuxError> ffmpegRemuxMovie(const std::filesystem::path& source,
                                                const std::filesystem::path& destination,
                                                MovieContainerType container,
                                                const std::function<bool()>& isCancelled)
{
    const QuietFfmpegLog quiet;
    auto input = FfmpegContainer::open(source);
    if (!input) return std::unexpected(MovieRemuxError::unsupported);
    auto copied = copySamples(input->format(), destination, container, isCancelled);
    if (!copied) {
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
    }
    return copied;
}

}  // namespace platform
