#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/SpeechRecognizer.h"

namespace platform {

// Answers with a scripted transcript or error once it has read the audio; records each call's
// locale, sample count and longest piece.
class FakeSpeechRecognizer : public SpeechRecognizer {
public:
    explicit FakeSpeechRecognizer(std::vector<std::string> locales = {"en-US"}) : m_locales(std::move(locales)) {}

    void setTranscript(SpeechTranscript transcript) { m_result = std::move(transcript); }
    void failWith(SpeechError error) { m_result = std::unexpected(error); }

    struct Call {
        std::string locale;
        std::size_t sampleCount = 0;
        std::size_t longestPiece = 0;
    };
    const std::vector<Call>& calls() const { return m_calls; }

    std::vector<std::string> supportedLocales() const override { return m_locales; }
    std::expected<SpeechTranscript, SpeechError> recognize(const SpeechAudio& audio, const std::string& locale,
                                                           const CancelCheck& isCancelled) override;

private:
    std::vector<std::string> m_locales;
    std::expected<SpeechTranscript, SpeechError> m_result = SpeechTranscript{};
    std::vector<Call> m_calls;
};

}  // namespace platform
