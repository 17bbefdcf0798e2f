#include "platform/fake/FakeAudioTranscoder.h"

#include <fstream>

namespace platform {

std::expected<void, AudioTranscodeError> FakeAudioTranscoder::transcodeToM4a(
    const std::filesystem::path& source, const std::filesystem::path& destination,
    const foundation::CancellationToken& token) const {
    std::optional<AudioTranscodeError> failure;
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back({source, destination});
        failure = m_failure;
    }
    if (token.isCancelled()) return std::unexpected(AudioTranscodeError::Cancelled);
    if (failure) return std::unexpected(*failure);
    std::ofstream(destination, std::ios::binary) << "m4a";
    if (onWritten) onWritten(destination);
    return {};
}

void FakeAudioTranscoder::failWith(std::optional<AudioTranscodeError> error) {
    const std::lock_guard lock(m_mutex);
    m_failure = error;
}

std::vector<FakeAudioTranscoder::Call> FakeAudioTranscoder::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

}  // namespace platform
