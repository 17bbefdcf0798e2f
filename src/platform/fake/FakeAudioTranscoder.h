#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/AudioTranscoder.h"

namespace platform {

// Writes a small placeholder file in place of the converted sound, or fails as scripted, and
// records every call. `onWritten` (set before use) hears of each file written, e.g. to tell a
// fake probe about it. Any thread.
class FakeAudioTranscoder final : public AudioTranscoder {
public:
    struct Call {
        std::filesystem::path source;
        std::filesystem::path destination;
    };

    [[nodiscard]] std::expected<void, AudioTranscodeError> transcodeToM4a(
        const std::filesystem::path& source, const std::filesystem::path& destination,
        const foundation::CancellationToken& token) const override;

    // Every later call fails with `error` (none: they succeed again).
    void failWith(std::optional<AudioTranscodeError> error);
    [[nodiscard]] std::vector<Call> calls() const;

    std::function<void(const std::filesystem::path&)> onWritten;

private:
    mutable std::mutex m_mutex;
    std::optional<AudioTranscodeError> m_failure;  // guarded by m_mutex
    mutable std::vector<Call> m_calls;             // guarded by m_mutex
};

}  // namespace platform
