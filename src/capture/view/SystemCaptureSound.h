#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "capture/CaptureSound.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"

namespace platform {
class AudioOutput;
}

namespace capture {

// The capture sound played through the sound server (PulseAudio, or PipeWire speaking its
// protocol): the program's own shutter (CaptureShutterSound), so no sound theme or player
// program is needed. The output is opened for each sound and closed once the listener has heard
// it all (however late a busy server starts it, up to a stall of some seconds);
// when the server can't be reached the capture is silent and that is logged once. An output is
// closed on a thread of its own: closing waits for the server to take what it was handed, which
// a sink with a long latency holds for seconds, and captures in a row must not wait for the
// sound of the one before. The beep is the windowing system's bell. Main thread only.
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
    // Closes the output once it has been heard past the sound's end, else looks again later.
    void closeOncePlayed();

    OutputFactory m_makeOutput;
    foundation::Scheduler& m_scheduler;
    // The shutter's samples, made on first use; shared with the output's thread, never changed.
    std::shared_ptr<const std::vector<float>> m_samples;
    std::unique_ptr<platform::AudioOutput> m_output;
    foundation::ScheduledTask m_closing;
    // Stops and lets go of outputs that are done with; what it holds is closed before the
    // sound goes.
    foundation::SerialQueue m_closer{"kestrelcapture.capture-sound"};
    double m_soundFrames = 0;  // heard frames at which the sound has played out
    int m_checksLeft = 0;
    bool m_reportedFailure = false;
};

}  // namespace capture
