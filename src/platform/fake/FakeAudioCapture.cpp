#include "platform/fake/FakeAudioCapture.h"

namespace platform {

std::expected<void, AudioCaptureError> FakeAudioCapture::start(const AudioCaptureRequest& request,
                                                               BufferHandler onBuffer,
                                                               ErrorHandler onError)
{
    starts.push_back(request);
    if (failStartWith) return std::unexpected(*failStartWith);
    m_running = true;
    m_onBuffer = std::move(onBuffer);
    m_onError = std::move(onError);
    return {};
}

void FakeAudioCapture::stop()
{
    if (m_running) ++stopCount;
    m_running = false;
    m_onBuffer = nullptr;
    m_onError = nullptr;
}

void FakeAudioCapture::deliver(AudioBuffer buffer)
{
    if (m_running && m_onBuffer) m_onBuffer(std::move(buffer));
}

void FakeAudioCapture::fail(AudioCaptureError error)
{
    if (!m_running) return;
    const ErrorHandler onError = m_onError;
    stop();
    if (onError) onError(error);
}

}  // namespace platform
