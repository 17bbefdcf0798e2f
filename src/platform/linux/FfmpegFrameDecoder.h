#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include <QImage>

#include "platform/MovieReader.h"
#include "platform/linux/FfmpegContainer.h"
#include "platform/linux/FfmpegFrameConverter.h"
#include "platform/linux/FfmpegHandles.h"

struct AVFrame;
struct AVStream;

namespace platform {

// Decodes the first video track of a movie in presentation order. Packets of the other
// tracks are discarded by the demuxer. A movie read to its end, or to the point where its
// file was cut off, ends after its last whole picture; a damaged picture in between is
// skipped. FFmpeg logs nothing from inside it but fatal errors.
class FfmpegFrameDecoder final : public MovieFrameDecoder {
public:
    // Opens the file and its decoder, positioned at `options.startTime`. `threads` as
    // FFmpeg's thread_count: 0 lets it choose. Fails as MovieReader::openFrameDecoder says.
    [[nodiscard]] static std::expected<std::unique_ptr<FfmpegFrameDecoder>, MovieError> open(
        const std::filesystem::path& file, FrameDecoderOptions options,
        MovieReader::CancelCheck isCancelled, int threads);

    // The movie's first picture, decoded on one thread (one thumbnail is one small job; the
    // caller limits how many run at once). Fails as MovieReader::firstFrame says.
    [[nodiscard]] static std::expected<QImage, MovieError> readFirstFrame(
        const std::filesystem::path& file, int maxPixelSize,
        const MovieReader::CancelCheck& isCancelled);

    // Use open().
    FfmpegFrameDecoder(FrameDecoderOptions options, MovieReader::CancelCheck isCancelled,
                       FfmpegContainer movie);
    ~FfmpegFrameDecoder() override;

    [[nodiscard]] std::expected<std::optional<MovieFrame>, MovieError> nextFrame() override;
    // Passes over the pictures before `seconds` without converting them: the next one handed
    // out is the one on screen at that moment, as after opening there. Nothing changes when
    // `seconds` is not past the last picture handed out.
    void skipTo(double seconds);
    [[nodiscard]] bool restartAt(double startTime) override;

private:
    bool cancelled() const { return m_isCancelled && m_isCancelled(); }
    std::expected<void, MovieError> start(int threads);
    // To the key frame at or before the start time; false when the seek fails.
    bool seekToStart();
    // Puts the next decoded picture in m_frame; false when the decoder has no more.
    std::expected<bool, MovieError> receive();
    void feedPacket();
    // Seconds from the start of the track; a frame without a time follows the one before.
    double presentationTime(const AVFrame& frame);
    // The frame as a picture, after which the frame is released.
    std::expected<std::optional<MovieFrame>, MovieError> handOut(AVFrame& frame);

    FrameDecoderOptions m_options;
    MovieReader::CancelCheck m_isCancelled;
    FfmpegContainer m_movie;
    int m_videoIndex = -1;
    const AVStream* m_video = nullptr;
    CodecContext m_decoder;
    Packet m_packet;
    Frame m_frame;
    // The last picture before the start time, until the first one at or after it shows up.
    Frame m_skipped;
    // A picture decoded while the skipped one was handed out; it comes next.
    Frame m_waiting;
    std::optional<FfmpegFrameConverter> m_converter;
    // The track time that counts as 0: its start, else its first frame's time.
    std::optional<std::int64_t> m_origin;
    std::optional<double> m_lastTime;
    bool m_reachedStart = false;
    bool m_draining = false;
};

}  // namespace platform
