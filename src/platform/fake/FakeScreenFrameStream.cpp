#include "platform/fake/FakeScreenFrameStream.h"

namespace platform {

std::expected<void, CaptureError> FakeScreenFrameStream::start(const ScreenStreamRequest& request,
                                                               FrameHandler onFrame,
                                                               ErrorHandler onError)
{
    starts.push_back(request);
    if (failStartWith) return std::unexpected(*failStartWith);
    m_running = true;
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
    return {};
}

void FakeScreenFrameStream::stop()
{
    if (m_running) ++stopCount;
    m_running = false;
    m_onFrame = nullptr;
    m_onError = nullptr;
}

void FakeScreenFrameStream::deliver(ScreenFrame frame)
{
    if (m_running && m_onFrame) m_onFrame(std::move(frame));
}

void FakeScreenFrameStream::fail(CaptureError error)
{
    if (!m_running) return;
    const ErrorHandler onError = m_onError;
    m_running = false;
    m_onFrame = nullptr;
    m_onError = nullptr;
    if (onError) onError(error);
}

}  // namespace platform
