#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/AudioBuffer.h"

namespace platform {

enum class AudioCaptureError {
    ServerUnavailable,  // no sound server answers
    DeviceUnavailable,  // the microphone (or the output to listen to) is not there
    Failed,             // the server dropped the stream
};

// A sentence for the user, e.g. "The microphone isn’t available."
std::string_view describe(AudioCaptureError error);

// Where the sound comes from: what the computer plays (its default output, as it is heard),
// or a microphone by its unique id.
struct AudioCaptureRequest {
    enum class Kind { systemSound, microphone };
    Kind kind = Kind::systemSound;
    std::string microphoneID;
    int channelCount = 2;
    int sampleRate = 48000;
};

// Captures sound on a thread of its own in buffers of about 10 ms, each stamped with the
// uptime at which its first sample was heard. The program plays nothing while recording, so
// the system sound holds only what other programs play.
class AudioCapture {
public:
    // Both run on the capture's thread, and must not call stop().
    using BufferHandler = std::function<void(AudioBuffer buffer)>;
    using ErrorHandler = std::function<void(AudioCaptureError error)>;

    virtual ~AudioCapture() = default;
    // Connects and starts; an error when there is no server or no such device.
    [[nodiscard]] virtual std::expected<void, AudioCaptureError> start(
        const AudioCaptureRequest& request, BufferHandler onBuffer, ErrorHandler onError) = 0;
    // Stops; no handler runs once it returns. Nothing when not running.
    virtual void stop() = 0;
};

}  // namespace platform
