#pragma once

#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform {

// Owners of FFmpeg's objects, each freed by the call FFmpeg pairs with its allocation. The
// backend's movie files share them so no FFmpeg object is freed by hand.
struct FormatContextCloser {
    void operator()(AVFormatContext* context) const;
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const;
};
struct FrameFreer {
    void operator()(AVFrame* frame) const;
};
struct PacketFreer {
    void operator()(AVPacket* packet) const;
};
struct ScalerFreer {
    void operator()(SwsContext* scaler) const;
};
// A muxer with its output file, both closed; av_write_trailer() is the owner's business.
struct MuxerCloser {
    void operator()(AVFormatContext* context) const;
};

// A demuxer opened with avformat_open_input (closed with avformat_close_input).
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;
using Muxer = std::unique_ptr<AVFormatContext, MuxerCloser>;

// Marks the calling thread as inside the movie backend for as long as it lives (nestable).
// Whatever goes wrong there reaches the caller as a MovieError, so FFmpeg's own lines about
// it are dropped: a cut-off recording, which every interrupted recording leaves, would
// otherwise print one for each piece it lacks. Takes effect once installQuietFfmpegLog() ran.
class QuietFfmpegLog {
public:
    QuietFfmpegLog();
    ~QuietFfmpegLog();
    QuietFfmpegLog(const QuietFfmpegLog&) = delete;
    QuietFfmpegLog& operator=(const QuietFfmpegLog&) = delete;
};

// Sets FFmpeg's log for the whole process, once: errors only (FFmpeg warns about every odd
// file), and silent but for fatal errors on a thread inside a QuietFfmpegLog.
void installQuietFfmpegLog();

}  // namespace platform
