#pragma once

#include <filesystem>
#include <optional>

#include "platform/SpeechRecognizer.h"

namespace platform {

// whisper.cpp on the CPU with a ggml model file the user put in the Speech Models folder. Its
// languages are the model's: every language of a multilingual model, English for an ".en" one.
// Words come as timed runs (one per word, spacing and punctuation in the text). The model is
// loaded for each recognition and released after it. The narration is heard in pieces of at
// most `pieceSeconds` (at least 30), each ending at a quiet moment, so only one piece of it is
// held at a time.
class WhisperSpeechRecognizer : public SpeechRecognizer {
public:
    static constexpr double kPieceSeconds = 300;
    explicit WhisperSpeechRecognizer(std::filesystem::path modelFile, double pieceSeconds = kPieceSeconds);

    // "Speech Models" in the storage root.
    static std::filesystem::path standardModelFolder();
    // The first file in `folder`, by name, that starts like a ggml model; none when the
    // folder is missing or holds no model.
    static std::optional<std::filesystem::path> findModel(const std::filesystem::path& folder);

    std::vector<std::string> supportedLocales() const override;
    std::expected<SpeechTranscript, SpeechError> recognize(const SpeechAudio& audio, const std::string& locale,
                                                           const CancelCheck& isCancelled) override;

private:
    std::filesystem::path m_model;
    double m_pieceSeconds;
};

}  // namespace platform
