#pragma once

#include <atomic>
#include <thread>

#include "platform/AudioOutput.h"

namespace platform {

// AudioOutput on the default PulseAudio sink: a thread of its own renders 10 ms buffers and
// writes them to a blocking stream, reading the server's latency after each write.
class PulseAudioOutput final : public AudioOutput {
public:
    PulseAudioOutput() = default;
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    [[nodiscard]] std::expected<void, AudioOutputError> start(Renderer renderer) override;
    void stop() override;
    [[nodiscard]] double heardFrames() const override;

private:
    std::jthread m_thread;
    // Written by the output thread after each write: frames heard then, and when (steady ns).
    std::atomic<double> m_heardAtStamp{0};
    std::atomic<long long> m_stamp{0};
    std::atomic<bool> m_running{false};
};

}  // namespace platform
