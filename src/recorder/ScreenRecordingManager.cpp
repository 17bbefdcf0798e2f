#include "recorder/ScreenRecordingManager.h"

#include <algorithm>

#include "recorder/PointerActivityRecorder.h"
#include "recorder/RecordingKeystrokeRecorder.h"

namespace recorder {

std::expected<ScreenRecordingCaptureTarget, std::string> defaultCaptureTarget(
    const ScreenRecordingSource& source, bool capturesSystemAudio,
    std::optional<std::string> microphoneDeviceID) {
    if (source.kind == ScreenRecordingSource::Kind::window) {
        if (!source.window) {
            return std::unexpected(std::string(describe(ScreenRecordingCaptureError::windowUnavailable)));
        }
    } else if (!source.display) {
        return std::unexpected(std::string(describe(ScreenRecordingCaptureError::displayUnavailable)));
    }
    return makeCaptureTarget(
        captureTargetRequest(source, capturesSystemAudio, std::move(microphoneDeviceID)));
}

ScreenRecordingManager::ScreenRecordingManager(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    if (!m_services.makeTarget) m_services.makeTarget = defaultCaptureTarget;
}

ScreenRecordingManager::~ScreenRecordingManager() {
    m_lifetime.end();
    m_timer.cancel();
    m_sessionFileTimer.cancel();
    m_startWait.cancel();
    m_services.capture.onVideoFrame = {};
    m_services.capture.onAudioSample = {};
    m_services.capture.onError = {};
    m_services.writer.setOnFailure({});
}

// Properties ----------------------------------------------------------------------------------

void ScreenRecordingManager::setState(ScreenRecordingState state) {
    if (m_state == state) return;
    m_state = state;
    if (m_services.setRetakeHotkeyActive) {
        m_services.setRetakeHotkeyActive(state == ScreenRecordingState::recording ||
                                         state == ScreenRecordingState::paused);
    }
    emit stateChanged();
}

void ScreenRecordingManager::setElapsedTime(double seconds) {
    if (m_elapsedTime == seconds) return;
    m_elapsedTime = seconds;
    emit elapsedTimeChanged();
}

void ScreenRecordingManager::setErrorMessage(std::optional<std::string> message) {
    if (m_errorMessage == message) return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void ScreenRecordingManager::setPurpose(ScreenRecordingPurpose purpose) {
    if (m_purpose == purpose) return;
    m_purpose = purpose;
    emit purposeChanged();
}

double ScreenRecordingManager::secondsSince(foundation::Date date) const {
    return m_services.clock.now().secondsSinceReferenceDate() - date.secondsSinceReferenceDate();
}

// Commands ------------------------------------------------------------------------------------

void ScreenRecordingManager::start(const ScreenRecordingSource& source,
                                   ScreenRecordingPurpose purpose) {
    const bool refused = m_state != ScreenRecordingState::idle ||
                         !m_services.screenAccess.checkForRecording();
    if (refused) {
        // A request while a recording runs changes nothing of it.
        if (m_state == ScreenRecordingState::idle) m_services.controls.hideIndicator();
        m_services.camera.stopPreview();
        return;
    }

    setPurpose(purpose);
    std::optional<std::uint32_t> displayID = source.displayID;
    if (source.kind == ScreenRecordingSource::Kind::window) {
        displayID = m_services.displayUnderPointer ? m_services.displayUnderPointer() : std::nullopt;
        if (!displayID && source.display) displayID = source.display->displayID;
    }
    m_isStopping = false;
    m_finishAction = ScreenRecordingFinishAction::preview;
    m_currentSource = source;
    m_displayID = displayID;
    setErrorMessage(std::nullopt);
    setState(ScreenRecordingState::starting);

    if (m_services.placePreviews) m_services.placePreviews(displayID);
    m_services.controls.showIndicator(displayID);
    if (source.kind == ScreenRecordingSource::Kind::area) {
        m_services.controls.showAreaHighlight(source.displayID, source.area);
    }
    m_isStartRunning = true;
    m_services.poster.post([this, alive = m_lifetime.handle(), source, purpose, displayID] {
        if (alive.isAlive()) runStart(source, purpose, displayID);
    });
}

void ScreenRecordingManager::stop() {
    switch (m_state) {
    case ScreenRecordingState::idle:
    case ScreenRecordingState::finishing:
        return;
    case ScreenRecordingState::starting:
        // Stopped before it began: nothing is left behind.
        m_finishAction = ScreenRecordingFinishAction::discard;
        break;
    case ScreenRecordingState::recording:
    case ScreenRecordingState::paused:
        m_finishAction = ScreenRecordingFinishAction::preview;
        break;
    }
    finish(true);
}

void ScreenRecordingManager::restart() {
    if (m_state != ScreenRecordingState::recording && m_state != ScreenRecordingState::paused) return;
    m_finishAction = ScreenRecordingFinishAction::restart;
    finish(true);
}

void ScreenRecordingManager::discard() {
    if (m_state == ScreenRecordingState::idle) {
        hideControls();
        return;
    }
    m_finishAction = ScreenRecordingFinishAction::discard;
    finish(true);
}

void ScreenRecordingManager::finishForTermination(TerminationHandler completion) {
    if (m_state == ScreenRecordingState::idle) {
        if (completion) completion(std::nullopt);
        return;
    }
    m_terminationCompletion = std::move(completion);
    if (m_isStopping) {
        // A finish already runs: it ends as a quit.
        m_finishAction = ScreenRecordingFinishAction::terminate;
        return;
    }
    m_finishAction = ScreenRecordingFinishAction::terminate;
    finish(true);
}

void ScreenRecordingManager::pause() {
    if (m_state != ScreenRecordingState::recording) return;
    m_services.writer.pause(m_services.clock.uptime());
    m_services.pointer.pause();
    m_services.keystrokes.pause();
    if (m_services.camera.isWriting()) m_services.camera.pause();
    m_pausedAt = m_services.clock.now();
    setState(ScreenRecordingState::paused);
    updateElapsedTime();
}

void ScreenRecordingManager::resume() {
    if (m_state != ScreenRecordingState::paused) return;
    if (m_pausedAt) m_accumulatedPauseDuration += secondsSince(*m_pausedAt);
    m_pausedAt.reset();
    m_services.writer.resume(m_services.clock.uptime());
    m_services.pointer.resume();
    m_services.keystrokes.resume();
    if (m_services.camera.isWriting()) m_services.camera.resume();
    setState(ScreenRecordingState::recording);
    updateElapsedTime();
}

void ScreenRecordingManager::finish(bool marksEndTime) {
    if (m_isStopping) return;
    if (marksEndTime) m_services.writer.markEnd(m_services.clock.uptime());
    m_isStopping = true;
    setState(ScreenRecordingState::finishing);
    m_timer.cancel();
    m_sessionFileTimer.cancel();
    m_services.pointer.stop();
    m_services.keystrokes.stop();
    m_services.poster.post([this, alive = m_lifetime.handle()] {
        if (alive.isAlive()) runFinish();
    });
}

void ScreenRecordingManager::updateElapsedTime() {
    if (!m_startedAt) {
        setElapsedTime(0);
        return;
    }
    double pauses = m_accumulatedPauseDuration;
    if (m_state == ScreenRecordingState::paused && m_pausedAt) pauses += secondsSince(*m_pausedAt);
    setElapsedTime(std::max(0.0, secondsSince(*m_startedAt) - pauses));
}

void ScreenRecordingManager::startClock() {
    m_timer.cancel();
    // A quarter second, so the shown time never lags a whole second behind.
    m_timer = m_services.scheduler.schedule(0.25, [this, alive = m_lifetime.handle()] {
        if (!alive.isAlive()) return;
        updateElapsedTime();
        startClock();
    });
}

// Reading --------------------------------------------------------------------------------------

std::optional<std::string> ScreenRecordingManager::currentSourceLabel() const {
    if (m_state == ScreenRecordingState::idle || !m_currentSource) return std::nullopt;
    return sourceLabel(*m_currentSource);
}

std::string ScreenRecordingManager::currentSourceSymbolName() const {
    return sourceSymbolName(m_currentSource);
}

std::optional<std::filesystem::path> ScreenRecordingManager::currentRecordingSessionURL() const {
    if (m_state == ScreenRecordingState::idle || !m_session) return std::nullopt;
    return m_session->directoryURL();
}

void ScreenRecordingManager::hideControls() {
    m_services.controls.hideIndicator();
    m_services.controls.hideAreaHighlight();
}

foundation::BackgroundTask ScreenRecordingManager::writerTask() {
    return {.queue = m_writerQueue, .poster = m_services.poster, .receiver = m_lifetime.handle()};
}

}  // namespace recorder
