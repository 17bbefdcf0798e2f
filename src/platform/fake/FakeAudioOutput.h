#pragma once

#include <atomic>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"

namespace platform {

// An AudioOutput with no sound server: a thread pulls 10 ms buffers at the pace of the steady
// clock, as a sound card would, and keeps each one for the test. Knob: fail the next start.
class FakeAudioOutput final : public AudioOutput {
public:
    static constexpr int bufferFrames = sampleRate / 100;

    FakeAudioOutput() = default;
    ~FakeAudioOutput() override;
    FakeAudioOutput(const FakeAudioOutput&) = delete;
    FakeAudioOutput& operator=(const FakeAudioOutput&) = delete;

    [[nodiscard]] std::expected<void, AudioOutputError> start(Renderer renderer) override;
    void stop() override;
    [[nodiscard]] double heardFrames() const override { return m_heard.load(); }

    void failNextStart(AudioOutputError error) { m_failure = error; }
    // Every buffer rendered since the output was made, in order; any thread.
    [[nodiscard]] std::vector<std::vector<float>> buffers() const;
    [[nodiscard]] std::size_t bufferCount() const;
    // Buffers whose rendering ended after they were due to be heard (an underrun).
    [[nodiscard]] int lateBuffers() const { return m_late.load(); }

private:
    std::optional<AudioOutputError> m_failure;
    std::atomic<double> m_heard{0};
    std::atomic<int> m_late{0};
    mutable std::mutex m_mutex;
    std::vector<std::vector<float>> m_buffers;  // guarded by m_mutex
    std::jthread m_thread;
};

}  // namespace platform
