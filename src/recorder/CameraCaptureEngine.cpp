#include "recorder/CameraCaptureEngine.h"

#include <utility>

namespace recorder {

CameraCaptureEngine::CameraCaptureEngine(platform::CameraCapture& capture,
                                         platform::MovieWriterFactory& writers,
                                         const platform::MovieReader& reader,
                                         const foundation::Clock& clock,
                                         foundation::MainThreadPoster& poster)
    : m_capture(capture), m_poster(poster), m_writer(writers, reader, clock) {}

CameraCaptureEngine::~CameraCaptureEngine() {
    m_lifetime.end();
    // A movie still open when the program goes is completed, not thrown away: it is the
    // user's footage.
    m_sessionQueue.async([this] {
        teardown();
        (void)m_writer.finish();
    });
    m_sessionQueue.drain();
}

foundation::BackgroundTask CameraCaptureEngine::sessionTask() {
    return {m_sessionQueue, m_poster, m_lifetime.handle()};
}

void CameraCaptureEngine::startSession(
    const std::string& deviceID,
    std::function<void(std::expected<void, platform::CameraError>)> done) {
    foundation::runOffMain(
        sessionTask(),
        [this, deviceID]() -> std::expected<void, platform::CameraError> {
            teardown();
            auto size = m_capture.start(deviceID, [this](const platform::CameraFrame& frame) {
                {
                    std::lock_guard lock(m_frameMutex);
                    m_latestFrame = frame.image;
                }
                m_writer.append(frame.image, frame.uptime);
            });
            if (!size) {
                teardown();
                return std::unexpected(size.error());
            }
            m_activeSize = *size;
            return {};
        },
        std::move(done));
}

void CameraCaptureEngine::stopSession(std::function<void()> done) {
    if (!done) done = [] {};
    foundation::runOffMain(sessionTask(), [this] { teardown(); }, std::move(done));
}

void CameraCaptureEngine::beginWriting(
    const std::filesystem::path& outputURL,
    std::function<void(std::expected<void, platform::MovieWriteError>)> done) {
    foundation::runOffMain(
        sessionTask(),
        [this, outputURL]() -> std::expected<void, platform::MovieWriteError> {
            if (!m_activeSize) return std::unexpected(platform::MovieWriteError::CannotCreate);
            return m_writer.begin(outputURL, m_activeSize->width(), m_activeSize->height());
        },
        std::move(done));
}

void CameraCaptureEngine::pauseWriting() {
    m_writer.pause();
}

void CameraCaptureEngine::resumeWriting() {
    m_writer.resume();
}

void CameraCaptureEngine::finishWriting(
    std::function<void(std::optional<CameraRecordingResult>)> done) {
    if (!done) done = [](std::optional<CameraRecordingResult>) {};
    foundation::runOffMain(sessionTask(), [this] { return m_writer.finish(); }, std::move(done));
}

void CameraCaptureEngine::cancelWriting(std::function<void()> done) {
    if (!done) done = [] {};
    foundation::runOffMain(sessionTask(), [this] { m_writer.cancel(); }, std::move(done));
}

QImage CameraCaptureEngine::latestFrame() const {
    std::lock_guard lock(m_frameMutex);
    return m_latestFrame;
}

void CameraCaptureEngine::teardown() {
    m_capture.stop();
    m_activeSize.reset();
    std::lock_guard lock(m_frameMutex);
    m_latestFrame = {};
}

}  // namespace recorder
