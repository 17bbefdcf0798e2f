#include "app/IdleScreenRecorder.h"

#include "foundation/Log.h"

namespace app {

IdleScreenRecorder::IdleScreenRecorder(PostNotice postNotice)
    : m_postNotice(std::move(postNotice)) {}

capture::ScreenRecordingState IdleScreenRecorder::state() const {
    return capture::ScreenRecordingState::idle;
}

void IdleScreenRecorder::stop() {}

void IdleScreenRecorder::finishForQuit(
    std::function<void(std::optional<std::filesystem::path> session)> saved) {
    saved(std::nullopt);
}

void IdleScreenRecorder::start(const capture::ScreenRecordingSource&,
                               capture::ScreenRecordingPurpose) {
    foundation::log::notice("Screen recording is not available in this build");
}

void IdleScreenRecorder::whenStarted(std::function<void()> done) {
    if (done) done();
}

void IdleScreenRecorder::ensureScreenCaptureAccess(std::function<void(bool granted)> done) {
    done(true);
}

void IdleScreenRecorder::reportCaptureFailure(capture::ScreenshotCapturer::CaptureError error) {
    m_postNotice(capture::captureFailureNotice(error));
}

void IdleScreenRecorder::showIndicator(std::optional<std::uint32_t>) {}

void IdleScreenRecorder::hideIndicator() {}

void IdleScreenRecorder::stopCameraPreview() {}

}  // namespace app
