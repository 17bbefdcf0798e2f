#pragma once

#include "platform/AudioFileWriter.h"

namespace platform {

// Sound files through FFmpeg: its own AAC encoder in the "ipod" (m4a) muxer, or pcm_s16le in WAVE.
class FfmpegAudioFileWriterFactory final : public AudioFileWriterFactory {
public:
    std::expected<std::unique_ptr<AudioFileWriter>, MovieWriteError> create(const AudioFileSettings& settings) override;
};

}  // namespace platform
