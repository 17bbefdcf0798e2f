#include "platform/linux/FfmpegContainer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
}

#include "platform/linux/Mp4Boxes.h"

namespace platform {

namespace {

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
std::optional<double> listedDuration(const AVFormatContext& format, const AVStream* video)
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

// Where the stream's samples end in the bytes the file holds, in seconds from its start: a
// movie cut off on the disk still lists, in its last fragment, samples whose bytes are gone,
// and nothing can be read of them. None when the file holds every sample it lists (or lists
// none, as for a stream passed over).
std::optional<double> heldEnd(const AVFormatContext& format, AVStream& stream)
{
    const std::int64_t size = format.pb ? avio_size(format.pb) : -1;
    const int count = avformat_index_get_entries_count(&stream);
    if (size <= 0 || count <= 0)
        return std::nullopt;
    int missing = count;  // the first of the samples at the end whose bytes are not all there
    while (missing > 0) {
        const AVIndexEntry* entry = avformat_index_get_entry(&stream, missing - 1);
        if (entry && entry->pos >= 0 && entry->pos + entry->size <= size)
            break;
        --missing;
    }
    if (missing == count)
        return std::nullopt;
    const AVIndexEntry* gone = avformat_index_get_entry(&stream, missing);
    if (!gone)
        return std::nullopt;
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    return std::max(0.0, static_cast<double>(gone->timestamp - start) * av_q2d(stream.time_base));
}

// The movie's length as it can be read: as listed, unless it was cut off on the disk; then as
// long as the longest of its tracks as far as their bytes are there.
std::optional<double> movieDuration(const AVFormatContext& format, const AVStream* video)
{
    std::optional<double> listed = listedDuration(format, video);
    if (!listed)
        return listed;
    bool cut = false;
    std::optional<double> longest;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        AVStream& stream = *format.streams[i];
        if (avformat_index_get_entries_count(&stream) <= 0)
            continue;  // passed over
        std::optional<double> end = heldEnd(format, stream);
        if (end)
            cut = true;
        else
            end = streamSeconds(stream);
        if (end && (!longest || *end > *longest))
            longest = end;
    }
    if (!cut || !longest || *longest >= *listed)
        return listed;
    return positiveSeconds(*longest);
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

// The file seen only up to `limit` bytes, with some four-byte fields written over, for FFmpeg
// through custom I/O.
class FfmpegContainer::CutOffFile {
public:
    struct Overwrite {
        std::int64_t offset = 0;
        std::array<std::uint8_t, 4> bytes{};
    };

    static std::unique_ptr<CutOffFile> open(const std::filesystem::path& file, std::int64_t limit,
                                            std::vector<Overwrite> overwrites = {})
    {
        std::unique_ptr<CutOffFile> view(new CutOffFile(limit));
        view->m_overwrites = std::move(overwrites);
        view->m_file = std::fopen(file.c_str(), "rb");
        if (!view->m_file)
            return nullptr;
        // FFmpeg's own size for files: opening reads one buffer at each fragment's header.
        constexpr int kBufferSize = 32 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        if (!buffer)
            return nullptr;
        view->m_io = avio_alloc_context(buffer, kBufferSize, 0, view.get(), &CutOffFile::read,
                                        nullptr, &CutOffFile::seek);
        if (!view->m_io) {
            av_free(buffer);
            return nullptr;
        }
        return view;
    }
    ~CutOffFile()
    {
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
        if (m_file)
            std::fclose(m_file);
    }
    CutOffFile(const CutOffFile&) = delete;
    CutOffFile& operator=(const CutOffFile&) = delete;

    AVIOContext* io() const { return m_io; }

private:
    explicit CutOffFile(std::int64_t limit) : m_limit(limit) {}

    static int read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* self = static_cast<CutOffFile*>(opaque);
        const std::int64_t left = self->m_limit - self->m_position;
        if (left <= 0)
            return AVERROR_EOF;
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(size, left));
        const std::size_t got = std::fread(buffer, 1, wanted, self->m_file);
        if (got == 0)
            return AVERROR_EOF;
        const std::int64_t from = self->m_position;
        const std::int64_t to = from + static_cast<std::int64_t>(got);
        for (const Overwrite& overwrite : self->m_overwrites) {
            for (std::int64_t i = 0; i < 4; ++i) {
                if (overwrite.offset + i >= from && overwrite.offset + i < to)
                    buffer[overwrite.offset + i - from] = overwrite.bytes[std::size_t(i)];
            }
        }
        self->m_position = to;
        return static_cast<int>(got);
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* self = static_cast<CutOffFile*>(opaque);
        if (whence & AVSEEK_SIZE)
            return self->m_limit;
        std::int64_t target = offset;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: target += self->m_position; break;
        case SEEK_END: target += self->m_limit; break;
        default: return -1;
        }
        if (target < 0 || target > self->m_limit
            || std::fseek(self->m_file, static_cast<long>(target), SEEK_SET) != 0)
            return -1;
        self->m_position = target;
        return target;
    }

    std::int64_t m_limit;
    std::vector<Overwrite> m_overwrites;
    std::int64_t m_position = 0;
    std::FILE* m_file = nullptr;
    AVIOContext* m_io = nullptr;
};

FfmpegContainer::FfmpegContainer() = default;
FfmpegContainer::FfmpegContainer(FfmpegContainer&&) noexcept = default;
FfmpegContainer& FfmpegContainer::operator=(FfmpegContainer&&) noexcept = default;
FfmpegContainer::~FfmpegContainer() = default;

std::expected<FfmpegContainer, MovieError> FfmpegContainer::open(const std::filesystem::path& file,
                                                                 std::optional<int> onlyStream)
{
    return open(file, onlyStream ? std::vector<int>{*onlyStream} : std::vector<int>{});
}

std::expected<FfmpegContainer, MovieError> FfmpegContainer::open(const std::filesystem::path& file,
                                                                 const std::vector<int>& onlyStreams)
{
    return open(file, onlyStreams, onlyStreams.empty() ? std::vector<Mp4Track>{} : movieTracks(file));
}

std::expected<FfmpegContainer, MovieError> FfmpegContainer::openForPictures(const std::filesystem::path& file)
{
    const std::vector<Mp4Track> tracks = movieTracks(file);
    const auto video = std::ranges::find_if(tracks, [](const Mp4Track& track) {
        return std::string_view(track.handler.data(), 4) == "vide";
    });
    if (video == tracks.end()) return open(file, std::vector<int>{}, {});
    return open(file, {int(video - tracks.begin())}, tracks);
}

std::expected<FfmpegContainer, MovieError> FfmpegContainer::open(const std::filesystem::path& file,
                                                                 const std::vector<int>& onlyStreams,
                                                                 const std::vector<Mp4Track>& tracks)
{
    const QuietFfmpegLog quiet;
    const auto named = [&](int stream) { return std::ranges::find(onlyStreams, stream) != onlyStreams.end(); };
    std::error_code error;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, error));
    FfmpegContainer movie;
    AVFormatContext* rawContext = nullptr;  // freed by avformat_open_input when it fails
    const auto openThrough = [&](std::int64_t limit, std::vector<CutOffFile::Overwrite> overwrites) {
        movie.m_io = CutOffFile::open(file, limit, std::move(overwrites));
        rawContext = movie.m_io ? avformat_alloc_context() : nullptr;
        if (!rawContext) return false;
        rawContext->pb = movie.m_io->io();
        rawContext->flags |= AVFMT_FLAG_CUSTOM_IO;
        return avformat_open_input(&rawContext, nullptr, nullptr, nullptr) >= 0;
    };

    // The movie box's tracks other than those read get IDs that no fragment names: FFmpeg then
    // indexes none of their samples (for each, about 2 MB per ten minutes of a recording). That
    // FFmpeg numbers its streams as the box lists the tracks is checked once it has read them.
    std::vector<CutOffFile::Overwrite> overwrites;
    const std::uint32_t highest = tracks.empty() ? 0 : std::ranges::max(tracks, {}, &Mp4Track::id).id;
    const bool numbered = !tracks.empty() && std::ranges::all_of(onlyStreams, [&](int stream) {
        return stream >= 0 && std::size_t(stream) < tracks.size();
    });
    if (!error && numbered && highest < 0x70000000u) {
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            if (named(int(i))) continue;
            const auto unnamed = static_cast<std::uint32_t>(highest + 1 + i);
            overwrites.push_back({tracks[i].idOffset, {std::uint8_t(unnamed >> 24), std::uint8_t(unnamed >> 16),
                                                       std::uint8_t(unnamed >> 8), std::uint8_t(unnamed)}});
        }
    }
    bool opened = false;
    if (!overwrites.empty()) {
        // Perhaps cut off inside a box: then read up to the last whole one.
        opened = openThrough(size, overwrites);
        if (!opened) {
            const std::int64_t whole = endOfWholeBoxes(file);
            opened = whole > 0 && whole < size && openThrough(whole, overwrites);
        }
        const bool asListed = opened && std::ranges::all_of(onlyStreams, [&](int stream) {
            return unsigned(stream) < rawContext->nb_streams && rawContext->streams[stream]->id == int(tracks[std::size_t(stream)].id);
        });
        if (opened && !asListed) {
            avformat_close_input(&rawContext);
            opened = false;
        }
        if (!opened) movie.m_io.reset();
    }
    if (!opened) {
        // The "file:" prefix keeps a name like "take:2.mov" from being read as a protocol.
        const std::string url = "file:" + file.string();
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        rawContext = nullptr;
        opened = avformat_open_input(&rawContext, url.c_str(), nullptr, &options) >= 0;
        av_dict_free(&options);
    }
    if (!opened) {
        const MovieError failure = openFailure(file);
        if (failure == MovieError::NotFound)
            return std::unexpected(failure);
        // Perhaps cut off inside a box: read up to the last whole one.
        const std::int64_t whole = endOfWholeBoxes(file);
        if (error || whole <= 0 || whole >= size || !openThrough(whole, {}))
            return std::unexpected(failure);
    }
    movie.m_context.reset(rawContext);
    if (std::ranges::any_of(onlyStreams, [&](int stream) { return stream >= 0 && unsigned(stream) < rawContext->nb_streams; })) {
        for (unsigned i = 0; i < rawContext->nb_streams; ++i)
            rawContext->streams[i]->discard = named(int(i)) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    if (avformat_find_stream_info(movie.format(), nullptr) < 0)
        return std::unexpected(MovieError::Unreadable);
    return movie;
}

int FfmpegContainer::videoTrackIndex() const
{
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        if (isVideoTrack(*m_context->streams[i]))
            return static_cast<int>(i);
    }
    return -1;
}

std::expected<MovieInfo, MovieError> FfmpegContainer::info() const
{
    MovieInfo info;
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        if (m_context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            info.hasAudio = true;
    }
    const int videoIndex = videoTrackIndex();
    const AVStream* video = videoIndex >= 0 ? m_context->streams[videoIndex] : nullptr;
    if (!video && !info.hasAudio)
        return std::unexpected(MovieError::Unreadable);
    if (video) {
        info.hasVideo = true;
        applyDisplaySize(*video, info);
    }
    info.duration = movieDuration(*m_context, video);
    return info;
}

int uprightQuarterTurns(const AVStream& video)
{
    // Clockwise by the negated counter-clockwise angle FFmpeg reports.
    const std::int32_t* matrix = displayMatrix(video);
    if (!matrix)
        return 0;
    const double angle = -av_display_rotation_get(matrix);
    if (!std::isfinite(angle))
        return 0;
    return ((static_cast<int>(std::lround(angle / 90.0)) % 4) + 4) % 4;
}

}  // namespace platform
