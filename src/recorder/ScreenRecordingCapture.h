#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>

#include "platform/AudioBuffer.h"
#include "platform/AudioCapture.h"
#include "platform/ScreenFrameStream.h"
#include "recorder/ScreenRecordingCaptureTarget.h"

namespace recorder {

// Why the capture of a recording could not start or stopped by itself.
enum class ScreenRecordingCaptureError {
    displayUnavailable,
    windowUnavailable,
    grabFailed,
    systemAudioUnavailable,
    microphoneUnavailable,
    audioFailed,
};
std::string_view describe(ScreenRecordingCaptureError error);

// The capture of one recording: the screen frame stream and, as the target asks, the system
// sound and a microphone, handed to the closures the start sequence sets. One object serves
// recording after recording. Its calls run on the main thread.
//
// The sound starts before the picture, so it comes as soon as the sound server gives it; the
// start sequence may wait a moment for the screen and for systemSoundHasBegun() before it starts
// the picture.
class ScreenRecordingCapture {
public:
    ScreenRecordingCapture(platform::ScreenFrameStream& stream, platform::AudioCapture& systemAudio,
                           platform::AudioCapture& microphone);
    ~ScreenRecordingCapture();

    // Set before the start, cleared after a recording. Frames come on the stream's thread,
    // sound on the capture threads (system and microphone may overlap), errors on whichever
    // thread met them.
    std::function<void(const platform::ScreenFrame&)> onVideoFrame;
    std::function<void(platform::AudioBuffer, ScreenRecordingAudioKind)> onAudioSample;
    std::function<void(ScreenRecordingCaptureError)> onError;

    // When the first frame is grabbed: as soon as the stream runs, or once the screen has held
    // still for a moment (windows just taken off it have had what they covered drawn again).
    enum class FirstFrame { atOnce, onStillScreen };
    // Starts the sound the target asks for; on an error nothing runs.
    [[nodiscard]] std::expected<void, ScreenRecordingCaptureError> startSound(
        const ScreenRecordingCaptureTarget& target);
    // True once the system sound started has given its first buffer; at once without it.
    [[nodiscard]] bool systemSoundHasBegun() const { return m_systemSoundBegun.load(std::memory_order_relaxed); }
    // Starts the stream, after startSound(); on an error the sound stops too.
    [[nodiscard]] std::expected<void, ScreenRecordingCaptureError> startPicture(
        const ScreenRecordingCaptureTarget& target, FirstFrame firstFrame = FirstFrame::atOnce);
    // Both, without waiting between them.
    [[nodiscard]] std::expected<void, ScreenRecordingCaptureError> start(
        const ScreenRecordingCaptureTarget& target, FirstFrame firstFrame = FirstFrame::atOnce);
    // Stops everything; no closure runs once it returns. Nothing when not running.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }
    // Frames the running or last stream dropped at the grab, every picture of its pool still
    // being encoded.
    [[nodiscard]] int droppedFrameCount() const { return m_stream.droppedFrameCount(); }
    [[nodiscard]] bool streamHasAudio() const { return m_streamHasAudio; }
    [[nodiscard]] bool streamHasMicrophone() const { return m_streamHasMicrophone; }

private:
    void reportError(ScreenRecordingCaptureError error);
    void stopSound();

    platform::ScreenFrameStream& m_stream;
    platform::AudioCapture& m_systemAudio;
    platform::AudioCapture& m_microphone;
    bool m_running = false;
    bool m_pictureRunning = false;
    bool m_streamHasAudio = false;
    bool m_streamHasMicrophone = false;
    // Set on the system sound's thread by its first buffer.
    std::atomic<bool> m_systemSoundBegun{true};
    // Only the first error of a recording is reported.
    std::mutex m_errorMutex;
    bool m_errorReported = false;  // guarded by m_errorMutex
};

}  // namespace recorder
