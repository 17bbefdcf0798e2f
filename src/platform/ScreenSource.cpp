#include "platform/ScreenSource.h"

namespace platform {

std::string_view describe(CaptureError error)
{
    switch (error) {
    case CaptureError::displayUnavailable:
        return "That display isn't available to capture any more.";
    case CaptureError::windowUnavailable:
        return "That window closed before it could be captured.";
    case CaptureError::grabFailed:
        break;
    }
    return "The screen couldn't be captured.";
}

}  // namespace platform
