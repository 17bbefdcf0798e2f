#include "platform/CameraCapture.h"

#include <cstdlib>
#include <string_view>

namespace platform {

std::string_view describe(CameraError error) {
    switch (error) {
        case CameraError::NotFound: return "The camera is not connected.";
        case CameraError::Busy: return "The camera is in use by another program.";
        case CameraError::AccessDenied: return "This user is not allowed to use the camera.";
        case CameraError::Unsupported: return "The camera's pictures can't be read.";
        case CameraError::Failed: return "The camera could not be started.";
    }
    return "The camera could not be started.";
}

bool isTestPatternCameraEnabled() {
    const char* value = std::getenv("KESTRELCAPTURE_TEST_PATTERN_CAMERA");
    return value && std::string_view(value) == "1";
}

}  // namespace platform
