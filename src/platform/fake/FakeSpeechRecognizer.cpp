#include "platform/fake/FakeSpeechRecognizer.h"

namespace platform {

std::expected<SpeechTranscript, SpeechError> FakeSpeechRecognizer::recognize(std::span<const float> samples,
                                                                             const std::string& locale,
                                                                             const CancelCheck& isCancelled) {
    m_calls.push_back(Call{locale, samples.size()});
    if (isCancelled && isCancelled()) return std::unexpected(SpeechError::cancelled);
    return m_result;
}

}  // namespace platform
