#pragma once

#include <filesystem>

#include "platform/SpeechRecognizer.h"

namespace platform {

// CMU PocketSphinx with the language models the system installs (US English with
// pocketsphinx-en-us), no punctuation: words come as segments. Audio is split at pauses into
// utterances of at most 20 s, each decoded on its own, so long narrations stay fast and times
// stay exact. It reads the audio twice, first for its loudness, then for the utterances, and
// holds one utterance.
class PocketsphinxSpeechRecognizer : public SpeechRecognizer {
public:
    // The folder of the installed languages: one folder each, named by language and region
    // ("en-us"), holding the acoustic model "en-us/", "en-us.lm.bin" and a dictionary
    // "cmudict-en-us.dict" or "en-us.dict".
    explicit PocketsphinxSpeechRecognizer(std::filesystem::path modelRoot = standardModelFolder());
    static std::filesystem::path standardModelFolder();

    std::vector<std::string> supportedLocales() const override;
    std::expected<SpeechTranscript, SpeechError> recognize(const SpeechAudio& audio, const std::string& locale,
                                                           const CancelCheck& isCancelled) override;

private:
    struct Model {
        std::string locale;  // "en-US"
        std::filesystem::path acoustic;
        std::filesystem::path language;
        std::filesystem::path dictionary;
    };
    std::vector<Model> models() const;

    std::filesystem::path m_models;
};

}  // namespace platform
