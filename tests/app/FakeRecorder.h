#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "capture/ScreenRecorderLink.h"

namespace app::testing {

// A recorder in whatever state a test puts it, which records what it was asked and holds a
// quit's completion until the test finishes the recording.
class FakeRecorder final : public capture::ScreenRecorderLink {
public:
    capture::ScreenRecordingState state() const override { return recorderState; }
    void stop() override { ++stops; }
    void finishForQuit(
        std::function<void(std::optional<std::filesystem::path>)> saved) override {
        pendingQuit = std::move(saved);
    }
    void start(const capture::ScreenRecordingSource& source,
               capture::ScreenRecordingPurpose) override {
        started.push_back(source);
    }
    void whenStarted(std::function<void()> done) override {
        if (done) done();
    }
    void ensureScreenCaptureAccess(std::function<void(bool)> done) override { done(true); }
    void reportCaptureFailure(capture::ScreenshotCapturer::CaptureError) override {}
    void showIndicator(std::optional<std::uint32_t>) override {}
    void hideIndicator() override {}
    void stopCameraPreview() override {}

    // The recorder is done writing: it goes idle and answers the waiting quit.
    void finishSaving(std::optional<std::filesystem::path> session) {
        recorderState = capture::ScreenRecordingState::idle;
        auto saved = std::exchange(pendingQuit, {});
        if (saved) saved(std::move(session));
    }

    capture::ScreenRecordingState recorderState = capture::ScreenRecordingState::idle;
    int stops = 0;
    std::vector<capture::ScreenRecordingSource> started;
    std::function<void(std::optional<std::filesystem::path>)> pendingQuit;
};

}  // namespace app::testing
