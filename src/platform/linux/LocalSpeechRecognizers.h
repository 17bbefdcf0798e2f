#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/SpeechRecognizer.h"

namespace platform {

// The engines behind localSpeechRecognizers() (same contract).
[[nodiscard]] std::vector<std::unique_ptr<SpeechRecognizer>> installedSpeechRecognizers(
    const std::filesystem::path& modelFolder);

}  // namespace platform
