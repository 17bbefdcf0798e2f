#include "app/ShortcutsActions.h"

#include <algorithm>

#include "foundation/Clock.h"

namespace app {

using capture::CaptureCoordinator;
using capture::CaptureTextOutcome;

std::string_view describe(KestrelcaptureIntentError error) {
    switch (error) {
        case KestrelcaptureIntentError::captureCancelled:
            return "The screenshot was cancelled before it could be captured.";
        case KestrelcaptureIntentError::noTextRecognized:
            return "No text was recognized in the captured area.";
        case KestrelcaptureIntentError::recordingAlreadyActive:
            return "Kestrel Capture is already recording.";
        case KestrelcaptureIntentError::noActiveRecording:
            return "Kestrel Capture isn't currently recording.";
        case KestrelcaptureIntentError::noDisplayAvailable:
            return "No display was available to record.";
    }
    return {};
}

std::string_view caseName(KestrelcaptureIntentError error) {
    switch (error) {
        case KestrelcaptureIntentError::captureCancelled: return "captureCancelled";
        case KestrelcaptureIntentError::noTextRecognized: return "noTextRecognized";
        case KestrelcaptureIntentError::recordingAlreadyActive: return "recordingAlreadyActive";
        case KestrelcaptureIntentError::noActiveRecording: return "noActiveRecording";
        case KestrelcaptureIntentError::noDisplayAvailable: return "noDisplayAvailable";
    }
    return {};
}

ShortcutsActions::ShortcutsActions(Services services) : m_services(std::move(services)) {}

void ShortcutsActions::fileResult(const std::function<void(FileResult)>& done,
                                  std::optional<std::filesystem::path> file) {
    if (file) {
        done(std::move(*file));
    } else {
        done(std::unexpected(KestrelcaptureIntentError::captureCancelled));
    }
}

void ShortcutsActions::takeFullScreenScreenshot(std::function<void(FileResult)> done) {
    m_services.captureFullScreen([done = std::move(done)](auto file) {
        fileResult(done, std::move(file));
    });
}

void ShortcutsActions::takeWindowScreenshot(std::function<void(FileResult)> done) {
    m_services.captureScreenshotWithOverlay([done = std::move(done)](auto file) {
        fileResult(done, std::move(file));
    });
}

void ShortcutsActions::takeAreaScreenshot(std::function<void(FileResult)> done) {
    takeWindowScreenshot(std::move(done));
}

ShortcutsActions::TextCall ShortcutsActions::captureText(std::function<void(TextResult)> done) {
    const TextCall call = m_nextTextCall++;
    m_unansweredTextCalls->insert(call);
    // The set is shared, so a flow that ends after the actions are gone still finds it.
    m_services.captureText([unanswered = m_unansweredTextCalls, call, done = std::move(done)](
                               CaptureCoordinator::Outcome outcome) {
        unanswered->erase(call);
        if (outcome.kind != CaptureCoordinator::Outcome::Kind::text) {
            done(std::unexpected(KestrelcaptureIntentError::captureCancelled));
            return;
        }
        switch (outcome.text.kind) {
            case CaptureTextOutcome::Kind::copied:
                done(std::move(outcome.text.text));
                return;
            case CaptureTextOutcome::Kind::noTextFound:
                done(std::unexpected(KestrelcaptureIntentError::noTextRecognized));
                return;
            case CaptureTextOutcome::Kind::cancelled:
                done(std::unexpected(KestrelcaptureIntentError::captureCancelled));
                return;
        }
    });
    return call;
}

void ShortcutsActions::abandonCaptureText(TextCall call) {
    // Past the overlay (text being recognised) no other overlay can open meanwhile, since
    // one capture flow runs at a time: the cancel then finds nothing to close.
    if (m_unansweredTextCalls->contains(call)) m_services.cancelOverlay();
}

bool ShortcutsActions::recorderIsIdle() const {
    return m_services.recorder.state() == capture::ScreenRecordingState::idle;
}

ShortcutsActions::EmptyResult ShortcutsActions::startScreenRecording() {
    if (!recorderIsIdle()) return std::unexpected(KestrelcaptureIntentError::recordingAlreadyActive);
    const auto target = m_services.targetDisplayID();
    const auto displays = m_services.displays();
    if (displays.empty()) return std::unexpected(KestrelcaptureIntentError::noDisplayAvailable);
    auto chosen = displays.front();
    if (target) {
        const auto match = std::ranges::find(displays, *target, &platform::Screen::displayID);
        if (match != displays.end()) chosen = *match;
    }
    m_services.scheduler.schedule(0, [start = m_services.startRecording,
                                      displayID = chosen.displayID] { start(displayID); });
    return {};
}

ShortcutsActions::EmptyResult ShortcutsActions::stopScreenRecording() {
    if (recorderIsIdle()) return std::unexpected(KestrelcaptureIntentError::noActiveRecording);
    m_services.recorder.stop();
    return {};
}

ShortcutsActions::EmptyResult ShortcutsActions::toggleScreenRecording() {
    if (recorderIsIdle()) return startScreenRecording();
    m_services.recorder.stop();
    return {};
}

}  // namespace app
