#include "capture/ScreenRecorderLink.h"

#include <chrono>
#include <string>

namespace capture {

notch::NotchNotice captureFailureNotice(ScreenshotCapturer::CaptureError error) {
    return captureFailureNotice(describe(error));
}

notch::NotchNotice captureFailureNotice(std::string_view description) {
    return {.symbol = "exclamationmark.triangle",
            .title = "Couldn't capture",
            .detail = std::string(description),
            .duration = std::chrono::duration<double>(4)};
}

}  // namespace capture
