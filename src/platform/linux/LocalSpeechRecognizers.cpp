#include "platform/linux/LocalSpeechRecognizers.h"
#include "platform/linux/PocketsphinxSpeechRecognizer.h"
#include "platform/linux/WhisperSpeechRecognizer.h"

namespace platform {

std::vector<std::unique_ptr<SpeechRecognizer>> installedSpeechRecognizers(const std::filesystem::path& modelFolder) {
    std::vector<std::unique_ptr<SpeechRecognizer>> engines;
    const auto model =
        WhisperSpeechRecognizer::findModel(modelFolder.empty() ? WhisperSpeechRecognizer::standardModelFolder() : modelFolder);
    if (model) engines.push_back(std::make_unique<WhisperSpeechRecognizer>(*model));
    engines.push_back(std::make_unique<PocketsphinxSpeechRecognizer>());
    return engines;
}

}  // namespace platform
