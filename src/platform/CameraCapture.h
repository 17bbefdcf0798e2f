#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QImage>
#include <QSize>

namespace platform {

enum class CameraError {
    NotFound,      // no camera with that identifier is connected
    Busy,          // another program holds the camera
    AccessDenied,  // the system does not let this user open the camera
    Unsupported,   // the camera delivers pictures in a form that can't be read
    Failed,        // the camera refused to start for another reason
};

// A sentence for the user, e.g. "The camera is in use by another program."
std::string_view describe(CameraError error);

// One picture of a camera, as the user sees themselves in a mirror.
struct CameraFrame {
    // BGRA in memory (QImage::Format_RGB32), at the size the camera was opened with, mirrored
    // left to right.
    QImage image;
    // foundation::Clock::uptime() when the picture was taken: the driver's monotonic stamp
    // where it gives one, else the moment it arrived.
    double uptime = 0;
};

// One camera delivering pictures on a thread of its own. A picture that comes while the frame
// handler is still busy with the one before is dropped, never queued, so a slow consumer sees
// fewer pictures but never old ones. Use from one thread at a time.
class CameraCapture {
public:
    // Runs on the capture's thread; must not call start() or stop().
    using FrameHandler = std::function<void(const CameraFrame& frame)>;

    virtual ~CameraCapture() = default;

    // Opens the camera at 1920 x 1080, else 1280 x 720, else its own size, and starts
    // delivering pictures; the size opened. Stops a camera started before. Blocks while the
    // device opens (up to a second): call it off the main thread.
    [[nodiscard]] virtual std::expected<QSize, CameraError> start(const std::string& deviceID,
                                                                  FrameHandler onFrame) = 0;
    // Stops delivering and closes the camera; no handler runs once it returns. Nothing when
    // no camera runs.
    virtual void stop() = 0;
};

// The identifier of the test pattern that stands in for a camera on machines without one (the
// tests' desktop). The device list and the capture offer it only while the environment
// variable KESTRELCAPTURE_TEST_PATTERN_CAMERA is set to 1.
inline constexpr std::string_view kTestPatternCameraID = "test-pattern";
inline constexpr std::string_view kTestPatternCameraName = "Test Pattern";
[[nodiscard]] bool isTestPatternCameraEnabled();

// Cameras through FFmpeg's device library: V4L2 nodes (the identifiers of
// CaptureDeviceCatalog), and the test pattern when it is enabled.
std::unique_ptr<CameraCapture> makeSystemCameraCapture();

}  // namespace platform
