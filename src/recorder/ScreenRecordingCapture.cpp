#include "recorder/ScreenRecordingCapture.h"

#include <utility>

namespace recorder {

namespace {

ScreenRecordingCaptureError fromCapture(platform::CaptureError error)
{
    switch (error) {
    case platform::CaptureError::displayUnavailable:
        return ScreenRecordingCaptureError::displayUnavailable;
    case platform::CaptureError::windowUnavailable:
        return ScreenRecordingCaptureError::windowUnavailable;
    case platform::CaptureError::grabFailed:
        break;
    }
    return ScreenRecordingCaptureError::grabFailed;
}

ScreenRecordingCaptureError fromAudio(platform::AudioCaptureError error, bool microphone)
{
    if (error == platform::AudioCaptureError::Failed)
        return ScreenRecordingCaptureError::audioFailed;
    return microphone ? ScreenRecordingCaptureError::microphoneUnavailable
                      : ScreenRecordingCaptureError::systemAudioUnavailable;
}

}  // namespace

std::string_view describe(ScreenRecordingCaptureError error)
{
    switch (error) {
    case ScreenRecordingCaptureError::displayUnavailable:
        return "The display being recorded is no longer available.";
    case ScreenRecordingCaptureError::windowUnavailable:
        return "The window being recorded closed.";
    case ScreenRecordingCaptureError::grabFailed:
        return "The screen couldn’t be read.";
    case ScreenRecordingCaptureError::systemAudioUnavailable:
        return "The system sound couldn’t be recorded.";
    case ScreenRecordingCaptureError::microphoneUnavailable:
        return "The microphone isn’t available.";
    case ScreenRecordingCaptureError::audioFailed:
        return "Sound recording stopped unexpectedly.";
    }
    return describe(ScreenRecordingCaptureError::grabFailed);
}

ScreenRecordingCapture::ScreenRecordingCapture(platform::ScreenFrameStream& stream,
                                               platform::AudioCapture& systemAudio,
                                               platform::AudioCapture& microphone)
    : m_stream(stream), m_systemAudio(systemAudio), m_microphone(microphone)
{
}

ScreenRecordingCapture::~ScreenRecordingCapture() { stop(); }

void ScreenRecordingCapture::reportError(ScreenRecordingCaptureError error)
{
    {
        std::lock_guard lock(m_errorMutex);
        if (m_errorReported) return;
        m_errorReported = true;
    }
    if (onError) onError(error);
}

std::expected<void, ScreenRecordingCaptureError> ScreenRecordingCapture::startSound(
    const ScreenRecordingCaptureTarget& target)
{
    stop();
    {
        std::lock_guard lock(m_errorMutex);
        m_errorReported = false;
    }
    m_streamHasAudio = target.capturesSystemAudio;
    m_streamHasMicrophone = target.microphoneDeviceID.has_value();
    m_systemSoundBegun.store(!m_streamHasAudio, std::memory_order_relaxed);

    const auto soundOf = [this](ScreenRecordingAudioKind kind) {
        return [this, kind](platform::AudioBuffer buffer) {
            if (kind == ScreenRecordingAudioKind::system) m_systemSoundBegun.store(true, std::memory_order_relaxed);
            if (onAudioSample) onAudioSample(std::move(buffer), kind);
        };
    };
    if (m_streamHasAudio) {
        auto audio = m_systemAudio.start(
            {.kind = platform::AudioCaptureRequest::Kind::systemSound, .channelCount = 2},
            soundOf(ScreenRecordingAudioKind::system),
            [this](platform::AudioCaptureError error) { reportError(fromAudio(error, false)); });
        if (!audio) return std::unexpected(fromAudio(audio.error(), false));
    }
    if (m_streamHasMicrophone) {
        auto microphone = m_microphone.start(
            {.kind = platform::AudioCaptureRequest::Kind::microphone,
             .microphoneID = *target.microphoneDeviceID,
             .channelCount = 1},
            soundOf(ScreenRecordingAudioKind::microphone),
            [this](platform::AudioCaptureError error) { reportError(fromAudio(error, true)); });
        if (!microphone) {
            if (m_streamHasAudio) m_systemAudio.stop();
            return std::unexpected(fromAudio(microphone.error(), true));
        }
    }
    m_running = true;
    return {};
}

std::expected<void, ScreenRecordingCaptureError> ScreenRecordingCapture::startPicture(
    const ScreenRecordingCaptureTarget& target, FirstFrame firstFrame)
{
    platform::ScreenStreamRequest request;
    if (target.kind == ScreenRecordingCaptureTarget::Kind::window) {
        request.windowID = target.windowID;
    } else {
        request.displayID = target.displayID;
        if (target.kind == ScreenRecordingCaptureTarget::Kind::area) request.area = target.grabRect;
    }
    request.pixelSize = QSize(target.width, target.height);
    request.maximumFrameRate = ScreenRecordingCaptureTarget::maximumFrameRate;
    request.waitsForStillScreen = firstFrame == FirstFrame::onStillScreen;

    auto started = m_stream.start(
        request,
        [this](platform::ScreenFrame frame) {
            if (onVideoFrame) onVideoFrame(frame);
        },
        [this](platform::CaptureError error) { reportError(fromCapture(error)); });
    if (!started) {
        stopSound();
        m_running = false;
        return std::unexpected(fromCapture(started.error()));
    }
    m_running = true;
    m_pictureRunning = true;
    return {};
}

std::expected<void, ScreenRecordingCaptureError> ScreenRecordingCapture::start(
    const ScreenRecordingCaptureTarget& target, FirstFrame firstFrame)
{
    if (auto sound = startSound(target); !sound) return sound;
    return startPicture(target, firstFrame);
}

void ScreenRecordingCapture::stopSound()
{
    if (m_streamHasAudio) m_systemAudio.stop();
    if (m_streamHasMicrophone) m_microphone.stop();
}

void ScreenRecordingCapture::stop()
{
    if (!m_running) return;
    m_running = false;
    if (std::exchange(m_pictureRunning, false)) m_stream.stop();
    stopSound();
}

}  // namespace recorder
