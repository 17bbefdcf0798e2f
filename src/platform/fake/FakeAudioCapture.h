#pragma once

#include <optional>
#include <vector>

#include "platform/AudioCapture.h"

namespace platform {

// Sound capture that delivers what the test hands it, on the test's thread. Knobs: a start
// that fails; buffers and a failure pushed at will.
class FakeAudioCapture final : public AudioCapture {
public:
    std::expected<void, AudioCaptureError> start(const AudioCaptureRequest& request,
                                                 BufferHandler onBuffer,
                                                 ErrorHandler onError) override;
    void stop() override;

    void deliver(AudioBuffer buffer);
    void fail(AudioCaptureError error);

    [[nodiscard]] bool isRunning() const { return m_running; }
    std::vector<AudioCaptureRequest> starts;
    int stopCount = 0;
    std::optional<AudioCaptureError> failStartWith;

private:
    bool m_running = false;
    BufferHandler m_onBuffer;
    ErrorHandler m_onError;
};

}  // namespace platform
