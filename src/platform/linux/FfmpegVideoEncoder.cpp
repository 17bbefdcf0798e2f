#include "platform/linux/FfmpegVideoEncoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "foundation/Parallel.h"

namespace platform {

namespace {

constexpr const char* kPreset = "ultrafast";
// An export's encoder threads: one per usable core, but no more than this. Each thread holds
// frames in flight: the one and a half per core the encoder would take by itself encode no
// sooner (the compositors share the cores) and hold 13 MB more at two cores, and past six the
// memory grows faster than the speed.
constexpr int kMostExportEncoderThreads = 6;
// A screen recording's encoder takes one thread per this many pixels (two at 1080p), up to the
// usable cores, so a screen changing every frame is encoded as fast as it is grabbed.
constexpr int kPixelsPerRecordingEncoderThread = 1920 * 1080 / 2;

}  // namespace

CodecContext openVideoEncoderFor(const MovieWriterSettings& settings, int width, int height, bool globalHeader,
                                 MovieExportEncoding::Settings level)
{
    const auto& encoding = settings.exportEncoding;
    const bool hevc = encoding && encoding->codec == MovieExportEncoding::Codec::hevc;
    const AVCodec* encoder = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!encoder) return nullptr;
    CodecContext made(avcodec_alloc_context3(encoder));
    if (!made) return nullptr;
    AVCodecContext& video = *made;
    const int fps = std::max(1, settings.expectedFrameRate);
    video.width = width;
    video.height = height;
    video.pix_fmt = AV_PIX_FMT_YUV420P;
    video.time_base = {1, kVideoEncoderTimeScale};
    video.framerate = {fps, 1};
    video.bit_rate = settings.videoBitRate;
    if (globalHeader) video.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!encoding) {
        video.gop_size = std::max(1, settings.keyFrameInterval);
        video.max_b_frames = 0;
        video.thread_count = std::clamp(width * height / kPixelsPerRecordingEncoderThread, 1,
                                        foundation::usableCores());
        av_opt_set(video.priv_data, "preset", kPreset, 0);
        // Key frames exactly every gop_size frames, none at scene cuts, so fragments are regular.
        av_opt_set(video.priv_data, "x264-params", "scenecut=0", 0);
    } else {
        // An export encodes on several threads (frames in flight), so it keeps up with the
        // frames drawn in parallel for it.
        video.thread_count = std::clamp(foundation::usableCores(), 1, kMostExportEncoderThreads);
        av_opt_set(video.priv_data, "preset", encoding->preset.c_str(), 0);
        if (hevc) av_opt_set(video.priv_data, "x265-params", "log-level=error", 0);
        if (level == MovieExportEncoding::Settings::full) {
            video.gop_size = 2 * fps;  // a key frame at least every 2 seconds
            if (!hevc) {
                av_opt_set(video.priv_data, "profile", "high", 0);
                av_opt_set_int(video.priv_data, "coder", 1, 0);  // CABAC
            }
            video.color_primaries = AVCOL_PRI_BT709;
            video.color_trc = AVCOL_TRC_BT709;
            video.colorspace = AVCOL_SPC_BT709;
        } else {
            video.max_b_frames = 0;
        }
    }
    if (avcodec_open2(&video, encoder, nullptr) < 0) return nullptr;
    return made;
}


std::string parameterSets(const AVCodecContext& codec)
{
    if (!codec.extradata || codec.extradata_size <= 0) return {};
    return {reinterpret_cast<const char*>(codec.extradata), std::size_t(codec.extradata_size)};
}

}  // namespace platform
