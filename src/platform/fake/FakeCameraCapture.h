#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/CameraCapture.h"

namespace platform {

// A camera that delivers what the test hands it, on the test's thread. Knobs: the size it
// opens with, a start that fails; the identifiers it was started with.
class FakeCameraCapture final : public CameraCapture {
public:
    std::expected<QSize, CameraError> start(const std::string& deviceID,
                                            FrameHandler onFrame) override;
    void stop() override;

    // Hands a picture to the frame handler (nothing unless running).
    void deliver(CameraFrame frame);
    [[nodiscard]] bool isRunning() const;

    QSize size{1280, 720};
    std::optional<CameraError> failStartWith;
    std::vector<std::string> starts;
    int stopCount = 0;

private:
    mutable std::mutex m_mutex;
    FrameHandler m_onFrame;  // guarded by m_mutex
};

}  // namespace platform
