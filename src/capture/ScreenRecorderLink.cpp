#include "capture/ScreenRecorderLink.h"

#include <chrono>
#include <string>

namespace capture {

notch::NotchNotice captureFailureNotice(ScreenshotCapturer::CaptureError error) {
    return {.symbol = "exclamationmark.triangle",
            .title = "Couldn't capture",
            .detail = std::string(describe(error)),
            .duration = std::chrono::duration<double>(4)};
}

}  // namespace capture
