#pragma once

#include <string>

#include "platform/MovieWriter.h"
#include "platform/linux/FfmpegHandles.h"

struct AVCodecContext;

namespace platform {

// The movie writer's video time base: 1/90000 s.
inline constexpr int kVideoEncoderTimeScale = 90000;

// An opened H.264 (or, for an export that asks, HEVC) encoder for `width` x `height` 4:2:0
// frames: a recording's settings (the fastest preset, key frames exactly every interval, one
// thread per half a 1080p frame), or an export's at `level` (its preset, several threads; full:
// High profile, CABAC, BT.709, a key frame at least every 2 seconds; basic: no B-frames). None
// when the encoder is missing or refuses the settings.
CodecContext openVideoEncoderFor(const MovieWriterSettings& settings, int width, int height, bool globalHeader,
                                 MovieExportEncoding::Settings level);

// An encoder's parameter sets, as the movie's header holds them.
std::string parameterSets(const AVCodecContext& codec);

}  // namespace platform
