#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "platform/SpeechRecognizer.h"

namespace platform {

// The FFmpeg work behind extractNarration() and readSpeechSamples() (same contracts).
[[nodiscard]] std::expected<NarrationFile, NarrationError> ffmpegExtractNarration(
    const std::filesystem::path& movie, const std::filesystem::path& destination);
[[nodiscard]] std::expected<void, NarrationError> ffmpegReadSpeechSamples(
    const std::filesystem::path& file, const SpeechAudio::Take& take, const SpeechRecognizer::CancelCheck& isCancelled);

}  // namespace platform
