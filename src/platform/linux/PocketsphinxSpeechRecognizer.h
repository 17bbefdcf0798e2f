#pragma once

#include <filesystem>

#include "platform/SpeechRecognizer.h"

namespace platform {

// CMU PocketSphinx with the US English model the system installs. English only, no
// punctuation: words come as segments. Audio is split at pauses into utterances of at most
// 20 s, each decoded on its own, so long narrations stay fast and times stay exact. It reads
// the audio twice, first for its loudness, then for the utterances, and holds one utterance.
class PocketsphinxSpeechRecognizer : public SpeechRecognizer {
public:
    // The model folder holding "en-us/", "en-us.lm.bin" and "cmudict-en-us.dict".
    explicit PocketsphinxSpeechRecognizer(std::filesystem::path modelFolder = standardModelFolder());
    static std::filesystem::path standardModelFolder();

    std::vector<std::string> supportedLocales() const override;
    std::expected<SpeechTranscript, SpeechError> recognize(const SpeechAudio& audio, const std::string& locale,
                                                           const CancelCheck& isCancelled) override;

private:
    std::filesystem::path m_models;
};

}  // namespace platform
