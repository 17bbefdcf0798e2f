#pragma once

#include <atomic>
#include <thread>

#include "platform/CameraCapture.h"

namespace platform {

// Cameras through libavdevice: a V4L2 node read without blocking, so that only the newest
// picture waiting in the driver is converted (older ones are late and dropped), or FFmpeg's
// lavfi test pattern "testsrc2" at 1280 x 720 and 30 pictures a second, paced to the clock as a
// camera would deliver it. Pictures are decoded (raw or MJPEG), turned into BGRA by swscale and
// mirrored.
class FfmpegCameraCapture final : public CameraCapture {
public:
    // `allowsTestPattern`: whether kTestPatternCameraID opens the test pattern.
    explicit FfmpegCameraCapture(bool allowsTestPattern);
    ~FfmpegCameraCapture() override;
    FfmpegCameraCapture(const FfmpegCameraCapture&) = delete;
    FfmpegCameraCapture& operator=(const FfmpegCameraCapture&) = delete;

    [[nodiscard]] std::expected<QSize, CameraError> start(const std::string& deviceID,
                                                          FrameHandler onFrame) override;
    void stop() override;

private:
    struct Device;

    bool m_allowsTestPattern;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace platform
