#include "platform/fake/FakeCameraCapture.h"

namespace platform {

std::expected<QSize, CameraError> FakeCameraCapture::start(const std::string& deviceID,
                                                           FrameHandler onFrame) {
    stop();
    starts.push_back(deviceID);
    if (failStartWith) return std::unexpected(*failStartWith);
    std::lock_guard lock(m_mutex);
    m_onFrame = std::move(onFrame);
    return size;
}

void FakeCameraCapture::stop() {
    std::lock_guard lock(m_mutex);
    if (!m_onFrame) return;
    m_onFrame = {};
    ++stopCount;
}

void FakeCameraCapture::deliver(CameraFrame frame) {
    FrameHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_onFrame;
    }
    if (handler) handler(frame);
}

bool FakeCameraCapture::isRunning() const {
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_onFrame);
}

}  // namespace platform
