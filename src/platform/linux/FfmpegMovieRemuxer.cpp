#include <cstring>
#include <string>
#include <system_error>
#include <vector>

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

std::expected<void, MovieRemuxError> copySamples(AVFormatContext* input, const std::filesystem::path& destination,
                                                 MovieContainerType container,
                                                 const std::function<bool()>& isCancelled)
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
        if (!addTrack(output.get(), source)) return std::unexpected(MovieRemuxError::unsupported);
        trackOf[i] = tracks++;
    }
    if (tracks == 0) return std::unexpected(MovieRemuxError::unsupported);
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

}  // namespace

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
