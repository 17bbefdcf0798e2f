#include "app/commands/ShortcutsActions.h"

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
        case KestrelcaptureIntentError::diskFull:
            return "The screenshot couldn't be saved to History because the disk is full; it is kept aside and the user was told where.";
        case KestrelcaptureIntentError::historyNotWritable:
            return "The screenshot couldn't be saved because the History folder can't be written to; it is kept aside and the user was told where.";
        case KestrelcaptureIntentError::captureNotSaved:
            return "The screenshot couldn't be saved to History; it is kept aside and the user was told where.";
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
        case KestrelcaptureIntentError::diskFull: return "diskFull";
        case KestrelcaptureIntentError::historyNotWritable: return "historyNotWritable";
        case KestrelcaptureIntentError::captureNotSaved: return "captureNotSaved";
    }
    return {};
}

ShortcutsActions::ShortcutsActions(Services services) : m_services(std::move(services)) {}

void ShortcutsActions::fileResult(const std::function<void(FileResult)>& done,
                                  const CaptureCoordinator::Outcome& outcome) {
    using Kind = CaptureCoordinator::Outcome::Kind;
    if (outcome.kind == Kind::screenshot) {
        done(outcome.url);
    } else if (outcome.kind != Kind::notSaved) {
        done(std::unexpected(KestrelcaptureIntentError::captureCancelled));
    } else if (outcome.problem == capture::SaveProblem::diskFull) {
        done(std::unexpected(KestrelcaptureIntentError::diskFull));
    } else if (outcome.problem == capture::SaveProblem::readOnly) {
        done(std::unexpected(KestrelcaptureIntentError::historyNotWritable));
    } else {
        done(std::unexpected(KestrelcaptureIntentError::captureNotSaved));
    }
}

void ShortcutsActions::takeFullScreenScreenshot(std::function<void(FileResult)> done) {
    m_services.captureFullScreen([done = std::move(done)](CaptureCoordinator::Outcome outcome) {
        fileResult(done, outcome);
    });
}

ShortcutsActions::OpenCall ShortcutsActions::openCall() {
    const Call call = m_nextCall++;
    m_unansweredCalls->insert(call);
    return {call, [unanswered = m_unansweredCalls, call] { unanswered->erase(call); }};
}

ShortcutsActions::Call ShortcutsActions::takeWindowScreenshot(
    std::function<void(FileResult)> done) {
    auto [call, answered] = openCall();
    m_services.captureScreenshotWithOverlay(
        [answered = std::move(answered), done = std::move(done)](
            CaptureCoordinator::Outcome outcome) {
            answered();
            fileResult(done, outcome);
        });
    return call;
}

ShortcutsActions::Call ShortcutsActions::takeAreaScreenshot(std::function<void(FileResult)> done) {
    return takeWindowScreenshot(std::move(done));
}

ShortcutsActions::Call ShortcutsActions::captureText(std::function<void(TextResult)> done) {
    auto [call, answered] = openCall();
    m_services.captureText([answered = std::move(answered), done = std::move(done)](
                               CaptureCoordinator::Outcome outcome) {
        answered();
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

void ShortcutsActions::abandon(Call call) {
    // Past the overlay (the picture being saved, text being recognised) no other overlay can
    // open meanwhile, since one capture flow runs at a time: the cancel then finds nothing to
    // close.
    if (m_unansweredCalls->contains(call)) m_services.cancelOverlay();
}

bool ShortcutsActions::recorderIsIdle() const {
    return m_services.recorder.state() == capture::ScreenRecordingState::idle;
}

ShortcutsActions::EmptyResult ShortcutsActions::startScreenRecording(
    std::function<void()> started) {
    if (!recorderIsIdle()) return std::unexpected(KestrelcaptureIntentError::recordingAlreadyActive);
    const auto target = m_services.targetDisplayID();
    const auto displays = m_services.displays();
    if (displays.empty()) return std::unexpected(KestrelcaptureIntentError::noDisplayAvailable);
    auto chosen = displays.front();
    if (target) {
        const auto match = std::ranges::find(displays, *target, &platform::Screen::displayID);
        if (match != displays.end()) chosen = *match;
    }
    m_services.scheduler.schedule(
        0, [start = m_services.startRecording, displayID = chosen.displayID,
            started = std::move(started)]() mutable { start(displayID, std::move(started)); });
    return {};
}

ShortcutsActions::EmptyResult ShortcutsActions::stopScreenRecording() {
    if (recorderIsIdle()) return std::unexpected(KestrelcaptureIntentError::noActiveRecording);
    m_services.recorder.stop();
    return {};
}

ShortcutsActions::EmptyResult ShortcutsActions::toggleScreenRecording(std::function<void()> done) {
    if (recorderIsIdle()) return startScreenRecording(std::move(done));
    m_services.recorder.stop();
    if (done) done();
    return {};
}

}  // namespace app
