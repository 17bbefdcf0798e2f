#include "platform/linux/FfmpegHandles.h"

#include <cstdarg>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace platform {

void FormatContextCloser::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

void MuxerCloser::operator()(AVFormatContext* context) const
{
    if (!context) return;
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
}

void CodecContextFreer::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void FrameFreer::operator()(AVFrame* frame) const { av_frame_free(&frame); }

void PacketFreer::operator()(AVPacket* packet) const { av_packet_free(&packet); }

void ScalerFreer::operator()(SwsContext* scaler) const { sws_freeContext(scaler); }

namespace {

thread_local int t_quietDepth = 0;

// FFmpeg's log for the whole process: as before for everyone else, silent (but for fatal
// errors) on a thread inside the backend.
void logUnlessQuiet(void* context, int level, const char* format, va_list arguments)
{
    if (t_quietDepth > 0 && level > AV_LOG_FATAL)
        return;
    av_log_default_callback(context, level, format, arguments);
}

}  // namespace

QuietFfmpegLog::QuietFfmpegLog() { ++t_quietDepth; }

QuietFfmpegLog::~QuietFfmpegLog() { --t_quietDepth; }

void installQuietFfmpegLog()
{
    static const bool installed = [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(&logUnlessQuiet);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
