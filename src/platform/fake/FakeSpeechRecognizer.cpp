#include "platform/fake/FakeSpeechRecognizer.h"

#include <algorithm>

namespace platform {

std::expected<SpeechTranscript, SpeechError> FakeSpeechRecognizer::recognize(const SpeechAudio& audio,
                                                                             const std::string& locale,
                                                                             const CancelCheck& isCancelled) {
    Call call{locale};
    const auto read = audio.read([&](std::span<const float> piece) {
        call.sampleCount += piece.size();
        call.longestPiece = std::max(call.longestPiece, piece.size());
        return true;
    });
    m_calls.push_back(call);
    if (!read) return std::unexpected(read.error());
    if (isCancelled && isCancelled()) return std::unexpected(SpeechError::cancelled);
    return m_result;
}

}  // namespace platform
