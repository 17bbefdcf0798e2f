#pragma once

#include "platform/AudioTranscoder.h"

namespace platform {

// Decodes the first sound track with FFmpeg and encodes it with FFmpeg's AAC encoder into an
// "ipod" (m4a) file: stereo (mono stays mono) at the source's rate when AAC takes it, else 48 kHz.
class FfmpegAudioTranscoder final : public AudioTranscoder {
public:
    [[nodiscard]] std::expected<void, AudioTranscodeError> transcodeToM4a(
        const std::filesystem::path& source, const std::filesystem::path& destination,
        const foundation::CancellationToken& token) const override;
};

}  // namespace platform
