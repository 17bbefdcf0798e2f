#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/SerialQueue.h"

namespace platform {
class AudioCapture;
class CaptureDeviceCatalog;
}  // namespace platform

namespace recorder {

class RecordingAudioMeter;

// Listens to the chosen microphone while the user prepares a recording, so a meter can show
// whether it hears anything; records nothing. Every change of the capture runs on a queue of
// its own, so a stop asked after a start always wins; the buffers feed the meter on the
// capture's thread. start() and stop() are called on the main thread and return at once.
class MicrophonePreview {
public:
    // Everything must outlive the preview. `devices` null: no microphone is ever found.
    MicrophonePreview(platform::AudioCapture& capture, RecordingAudioMeter& meter,
                      const platform::CaptureDeviceCatalog* devices);
    ~MicrophonePreview();
    MicrophonePreview(const MicrophonePreview&) = delete;
    MicrophonePreview& operator=(const MicrophonePreview&) = delete;

    // Starts (or keeps) the preview of that microphone; none or an empty id stops it.
    void start(const std::optional<std::string>& deviceID);
    void stop();
    // Waits for the changes asked so far (tests).
    void waitForChanges() { m_queue.sync([] {}); }

private:
    void startSession(const std::string& deviceID);  // on m_queue
    void stopSession();                              // on m_queue

    platform::AudioCapture& m_capture;
    RecordingAudioMeter& m_meter;
    const platform::CaptureDeviceCatalog* m_devices;
    // Only touched on m_queue: the microphone the running capture listens to.
    std::optional<std::string> m_deviceID;
    // Only touched on m_queue: counts the captures started, so a failure is told to its own.
    std::uint64_t m_session = 0;
    // Last: its destructor runs the queued changes before the rest goes.
    foundation::SerialQueue m_queue{"com.quorvian.kestrelcapture.microphone.preview"};
};

}  // namespace recorder
