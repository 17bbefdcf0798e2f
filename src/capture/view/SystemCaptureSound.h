#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "capture/CaptureSound.h"
#include "foundation/Clock.h"

namespace platform {
class AudioOutput;
}

namespace capture {

// The capture sound played through the sound server (PulseAudio, or PipeWire speaking its
// protocol): the program's own shutter (CaptureShutterSound), so no sound theme or player
// program is needed. The output is opened for each sound and closed once it has played out;
// when the server can't be reached the capture is silent and that is logged once. The beep is
// the windowing system's bell. Main thread only.
class SystemCaptureSound final : public CaptureSound {
public:
    using OutputFactory = std::function<std::unique_ptr<platform::AudioOutput>()>;

    SystemCaptureSound(OutputFactory makeOutput, foundation::Scheduler& scheduler);
    ~SystemCaptureSound() override;
    SystemCaptureSound(const SystemCaptureSound&) = delete;
    SystemCaptureSound& operator=(const SystemCaptureSound&) = delete;

    void play() override;
    void beep() override;

    // Whether a sound is being played (its output open).
    bool isPlaying() const { return m_output != nullptr; }

private:
    void finish();

    OutputFactory m_makeOutput;
    foundation::Scheduler& m_scheduler;
    // The shutter's samples, made on first use; shared with the output's thread, never changed.
    std::shared_ptr<const std::vector<float>> m_samples;
    std::unique_ptr<platform::AudioOutput> m_output;
    foundation::ScheduledTask m_closing;
    bool m_reportedFailure = false;
};

}  // namespace capture
