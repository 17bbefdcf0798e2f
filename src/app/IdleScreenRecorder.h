#pragma once

#include <functional>

#include "capture/ScreenRecorderLink.h"
#include "notch/NotchNotice.h"

namespace app {

// The recorder side of the capture coordinator until the screen recorder exists: always idle,
// screen capture always allowed (X11 asks nobody), failed captures told in the notch. A record
// or GIF request is logged and dropped. Main thread only.
class IdleScreenRecorder final : public capture::ScreenRecorderLink {
public:
    using PostNotice = std::function<void(notch::NotchNotice)>;

    explicit IdleScreenRecorder(PostNotice postNotice);

    [[nodiscard]] capture::ScreenRecordingState state() const override;
    void stop() override;
    // Nothing records, so there is nothing to save: `saved` runs at once with nothing.
    void finishForQuit(
        std::function<void(std::optional<std::filesystem::path> session)> saved) override;
    void start(const capture::ScreenRecordingSource& source,
               capture::ScreenRecordingPurpose purpose) override;
    // Nothing ever starts: `done` runs at once.
    void whenStarted(std::function<void()> done) override;
    void ensureScreenCaptureAccess(std::function<void(bool granted)> done) override;
    void reportCaptureFailure(capture::ScreenshotCapturer::CaptureError error) override;
    // No recording runs, so there is no indicator to show and no camera preview to stop.
    void showIndicator(std::optional<std::uint32_t> displayID) override;
    void hideIndicator() override;
    void stopCameraPreview() override;

private:
    PostNotice m_postNotice;
};

}  // namespace app
