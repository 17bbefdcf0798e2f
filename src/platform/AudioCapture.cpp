#include "platform/AudioCapture.h"

namespace platform {

std::string_view describe(AudioCaptureError error)
{
    switch (error) {
    case AudioCaptureError::ServerUnavailable:
        return "The sound system isn’t running.";
    case AudioCaptureError::DeviceUnavailable:
        return "The microphone isn’t available.";
    case AudioCaptureError::Failed:
        return "Sound recording stopped unexpectedly.";
    }
    return describe(AudioCaptureError::Failed);
}

}  // namespace platform
