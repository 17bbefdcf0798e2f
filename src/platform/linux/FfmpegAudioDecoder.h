#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/MovieReader.h"
#include "platform/linux/FfmpegContainer.h"
#include "platform/linux/FfmpegHandles.h"

struct SwrContext;

namespace platform {

struct ResamplerFreer {
    void operator()(SwrContext* resampler) const;
};

// Decodes one audio stream of a movie from a given second on, as interleaved float frames at
// the rate and channel count asked for (resampled and remixed as needed). The first frame
// handed out is the one at the start time. Use from one thread at a time.
class FfmpegAudioDecoder {
public:
    // `stream` is the stream's index in the file; -1 picks the first audio stream.
    [[nodiscard]] static std::expected<std::unique_ptr<FfmpegAudioDecoder>, MovieError> open(
        const std::filesystem::path& file, int stream, double startSeconds, int sampleRate,
        int channels);

    // One decoder for each of `streams` (all audio), reading one opening of the file together:
    // the movie's index is held once for them all. Each is read as open() would read it alone.
    [[nodiscard]] static std::expected<std::vector<std::unique_ptr<FfmpegAudioDecoder>>, MovieError> openTogether(
        const std::filesystem::path& file, const std::vector<int>& streams, double startSeconds, int sampleRate,
        int channels);

    class Demuxer;
    FfmpegAudioDecoder(std::shared_ptr<Demuxer> demuxer, int sampleRate, int channels);
    ~FfmpegAudioDecoder();
    FfmpegAudioDecoder(const FfmpegAudioDecoder&) = delete;
    FfmpegAudioDecoder& operator=(const FfmpegAudioDecoder&) = delete;

    // Reads up to `frames` frames; fewer only at the end of the stream (or where it can't be
    // decoded any further).
    int read(float* samples, int frames);

    // Indices of the audio streams of a movie, in the file's order.
    [[nodiscard]] static std::vector<int> audioStreams(const std::filesystem::path& file);

private:
    bool start(int stream, double startSeconds);
    // Decodes the next packet's sound into m_pending; false at the end.
    bool decodeMore();

    std::shared_ptr<Demuxer> m_demuxer;
    int m_sampleRate;
    int m_channels;
    int m_stream = -1;
    CodecContext m_decoder;
    Packet m_packet;
    Frame m_frame;
    std::unique_ptr<SwrContext, ResamplerFreer> m_resampler;
    std::vector<float> m_pending;  // decoded frames not handed out yet
    std::size_t m_pendingOffset = 0;
    std::int64_t m_skip = 0;       // output frames before the start time still to drop
    std::int64_t m_startSample = 0;
    std::int64_t m_handedOut = 0;                // output frames read since the start time
    std::optional<std::int64_t> m_endSample;     // the stream's end in output frames, if it says
    bool m_haveOrigin = false;
    bool m_ended = false;
    bool m_draining = false;
};

}  // namespace platform
