#pragma once

#include <atomic>
#include <thread>

#include "platform/AudioCapture.h"

namespace platform {

// AudioCapture over PulseAudio's simple API: a record stream of 32-bit float samples from the
// default output's monitor ("@DEFAULT_MONITOR@") or a source named by the microphone id.
// Each buffer's time is when it was read, less its own length and, for a microphone, the
// latency the server reports.
class PulseAudioCapture final : public AudioCapture {
public:
    PulseAudioCapture() = default;
    ~PulseAudioCapture() override;

    std::expected<void, AudioCaptureError> start(const AudioCaptureRequest& request,
                                                 BufferHandler onBuffer,
                                                 ErrorHandler onError) override;
    void stop() override;

private:
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
};

}  // namespace platform
