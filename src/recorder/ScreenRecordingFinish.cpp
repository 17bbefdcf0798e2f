// The finish sequence of a recording: producers stopped in a fixed order (stream, camera,
// screen movie), "input.json" and "capture.json" written, the manager reset, then what the
// finish action says. Footage that was written is never thrown away by a failure.

#include <string>
#include <string_view>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "recorder/PointerActivityRecorder.h"
#include "recorder/RecordingKeystrokeRecorder.h"
#include "recorder/ScreenRecordingManager.h"

namespace recorder {

namespace {

using Action = ScreenRecordingFinishAction;

constexpr double kMinimumUsableDuration = 0.1;

std::string joined(const std::optional<std::string>& first, const std::string& second) {
    if (!first || first->empty()) return second;
    return *first + "\n\n" + second;
}

bool isUsable(const ScreenRecordingWriterResult& result) {
    return result.url && result.sessionStartUptime && result.duration > kMinimumUsableDuration;
}

// An error's description inside the alert's parentheses, without its closing full stop. A full
// disk reads as just that: the movie's own words ("couldn't be written") would say the footage
// was lost in an alert that says it was kept.
std::string cause(std::string_view description) {
    if (description.ends_with('.')) description.remove_suffix(1);
    return std::string(description);
}
std::string cause(platform::MovieWriteError error) {
    if (error == platform::MovieWriteError::DiskFull) return "The disk is full";
    return cause(platform::describe(error));
}

// Why the movie ended before the user stopped it, in the alert that says the footage was kept:
// while recording, and again from the writer's result at the finish.
std::string stoppedText(const std::string& cause) {
    return "Recording stopped (" + cause + "). Everything captured so far was saved.";
}
std::string endedEarlyText(const std::string& cause) {
    return "Recording ended early (" + cause + "). Everything captured so far was saved.";
}

// How many frames the movie got and how many were lost on the way, so a recording that
// could not keep up says so.
void logFrameCounts(const ScreenRecordingWriterResult& result, int droppedAtGrab) {
    const int dropped = droppedAtGrab + result.droppedFrameCount;
    foundation::log::notice("Screen recording: " + std::to_string(result.frameCount) +
                            " frames written, " + std::to_string(dropped) + " dropped (" +
                            std::to_string(droppedAtGrab) + " with every grab buffer in use, " +
                            std::to_string(result.droppedFrameCount) +
                            " with the encoder's queue full)");
}

}  // namespace

std::expected<void, foundation::FileError> writeSessionFileToDisk(const std::filesystem::path& file,
                                                                  std::string_view bytes,
                                                                  SessionFileWrite mode) {
    return mode == SessionFileWrite::atomic ? foundation::writeFileAtomically(file, bytes)
                                            : foundation::writeFileDirectly(file, bytes);
}

void ScreenRecordingManager::runFinish() {
    if (m_isStartRunning && m_isWaitingToStart) {
        // The start waits for the screen or the sound alone: it ends here, and the sound stops with the rest.
        m_startWait.cancel();
        m_isWaitingToStart = false;
        startEnded();
    }
    if (m_isStartRunning) {
        // The start notices the finish at its next check; the stream stops after it ends.
        m_afterStart = [this] { closeMovies(); };
        return;
    }
    closeMovies();
}

void ScreenRecordingManager::closeMovies() {
    m_services.capture.stop();
    m_services.camera.stopRecording(
        [this, alive = m_lifetime.handle()](std::optional<CameraRecordingResult> camera) {
            if (!alive.isAlive()) return;
            m_services.camera.stopPreview();
            auto& writer = m_services.writer;
            foundation::runOffMain(
                writerTask(),
                [&writer] {
                    ScreenRecordingWriterResult result = writer.finish();
                    // The encoder and the grab's frames are gone: their memory goes back now,
                    // not when the next large buffer happens to reuse it.
                    foundation::returnFreedMemory();
                    return result;
                },
                [this, camera](ScreenRecordingWriterResult result) { completeFinish(result, camera); });
        });
}

void ScreenRecordingManager::writeSessionFiles(const RecordingSession& session,
                                               const ScreenRecordingWriterResult& writerResult,
                                               std::vector<std::string>& warnings) {
    const double startUptime = *writerResult.sessionStartUptime;
    PointerCaptureFile input = m_services.pointer.captureFile(startUptime, writerResult.duration);
    auto [keystrokes, keyPresses] = m_services.keystrokes.events(startUptime, writerResult.duration);
    input.keystrokes = std::move(keystrokes);
    input.keyPresses = std::move(keyPresses);

    const auto inputURL = session.fileURL(RecordingSession::kInput);
    std::optional<std::string> inputError;
    if (auto bytes = RecordingSession::encode(input); !bytes) {
        inputError = bytes.error().description;
    } else if (auto atomic = m_services.writeSessionFile(inputURL, *bytes, SessionFileWrite::atomic); !atomic) {
        // Without room a plain write would only empty the file saved while recording.
        if (foundation::isOutOfSpace(atomic.error())) {
            inputError = atomic.error().description;
        } else if (auto plain = m_services.writeSessionFile(inputURL, *bytes, SessionFileWrite::plain); !plain) {
            inputError = plain.error().description;
        }
    }
    if (inputError) {
        foundation::log::notice("Failed to save recording input timeline: " + *inputError);
        std::error_code ignored;
        const bool keptSoFar = std::filesystem::file_size(inputURL, ignored) > 0 && !ignored;
        warnings.emplace_back(
            keptSoFar ? "The screen footage was saved, but the cursor and click data of its last "
                        "seconds could not be saved."
                      : "The screen footage was saved, but its cursor and click data could not be saved.");
    }

    std::optional<std::string> manifestError;
    if (auto bytes = RecordingSession::encode(m_manifest); !bytes) {
        manifestError = bytes.error().description;
    } else if (auto written =
                   m_services.writeSessionFile(session.fileURL(RecordingSession::kManifest), *bytes,
                                               SessionFileWrite::atomic);
               !written) {
        manifestError = written.error().description;
    }
    if (manifestError) {
        foundation::log::notice("Failed to save recording manifest: " + *manifestError);
        warnings.emplace_back(
            "The screen footage was saved, but some Studio metadata could not be saved.");
    }
}

void ScreenRecordingManager::completeFinish(const ScreenRecordingWriterResult& writerResult,
                                            const std::optional<CameraRecordingResult>& camera) {
    if (m_finishAction == Action::preview || m_finishAction == Action::discard) {
        m_services.preflight.requestInputMonitoringOnce();
    }
    const auto source = m_currentSource;
    const auto displayID = m_displayID;
    const auto session = m_session;
    auto termination = std::exchange(m_terminationCompletion, {});
    const auto earlierMessage = m_errorMessage;
    const Action action = m_finishAction;
    const bool usable = session && isUsable(writerResult);
    if (writerResult.url) logFrameCounts(writerResult, m_services.capture.droppedFrameCount());

    std::vector<std::string> warnings;
    if (usable) {
        m_manifest.duration = writerResult.duration;
        if (camera) {
            m_manifest.cameraLeadIn = camera->firstFrameUptime - *writerResult.sessionStartUptime;
            m_manifest.cameraWidth = camera->pixelWidth;
            m_manifest.cameraHeight = camera->pixelHeight;
        } else {
            // The camera movie noted while recording was not kept.
            m_manifest.cameraLeadIn.reset();
            m_manifest.cameraWidth.reset();
            m_manifest.cameraHeight.reset();
        }
        releaseSessionSpace(*session);
        writeSessionFiles(*session, writerResult, warnings);
    }

    resetAfterRecording();

    const auto restartSource = [&] {
        if (source) start(*source, m_purpose);
    };
    if (usable) {
        if (!warnings.empty()) {
            std::string text;
            for (const auto& warning : warnings) text = text.empty() ? warning : text + "\n\n" + warning;
            setErrorMessage(joined(m_errorMessage, text));
        }
        if (writerResult.error) {
            setErrorMessage(joined(m_errorMessage, endedEarlyText(cause(*writerResult.error))));
        }
        switch (action) {
        case Action::preview: {
            hideControls();
            if (m_errorMessage) {
                m_services.preflight.showSaveFailureAlert(*m_errorMessage, FootageState::saved);
            }
            const bool toGIF = m_purpose == ScreenRecordingPurpose::gif && m_onFinishGIFRecording;
            const FinishHandler& handler = toGIF ? m_onFinishGIFRecording : m_onFinishRecording;
            if (handler) handler(*session, displayID);
            return;
        }
        case Action::discard:
            session->deleteFolder();
            hideControls();
            if (earlierMessage) {
                m_services.preflight.showSaveFailureAlert(*earlierMessage, FootageState::notSaved);
            }
            return;
        case Action::terminate:
            hideControls();
            if (termination) termination(session);
            return;
        case Action::restart:
            session->deleteFolder();
            restartSource();
            return;
        }
        return;
    }

    if (session) session->deleteFolder();
    if (!earlierMessage) {
        if (action == Action::discard || action == Action::restart) {
            m_services.controls.hideAreaHighlight();
            if (action == Action::restart && source) {
                restartSource();
            } else {
                m_services.controls.hideIndicator();
            }
            return;
        }
        setErrorMessage(writerResult.error
                            ? "Recording failed: " + std::string(platform::describe(*writerResult.error))
                            : std::string("Failed to finish recording."));
    }
    hideControls();
    if (action == Action::terminate) {
        if (termination) termination(std::nullopt);
    } else if (m_errorMessage) {
        m_services.preflight.showSaveFailureAlert(*m_errorMessage, FootageState::notSaved);
    }
}

void ScreenRecordingManager::resetAfterRecording() {
    m_timer.cancel();
    m_timer = {};
    m_sessionFileTimer.cancel();
    m_sessionFileTimer = {};
    m_startWait.cancel();
    m_isWaitingToStart = false;
    m_isSavingSessionFiles = false;
    m_services.capture.onVideoFrame = {};
    m_services.capture.onAudioSample = {};
    if (m_services.resetMeter) m_services.resetMeter();
    m_services.capture.onError = {};
    m_services.writer.setOnFailure({});
    m_services.pointer.stop();
    m_services.keystrokes.stop();
    m_services.displaySleep.end();
    m_services.camera.setRecordedRegion(std::nullopt);
    if (m_services.recordedRegionChanged) m_services.recordedRegionChanged(std::nullopt);
    m_session.reset();
    m_displayID.reset();
    m_currentSource.reset();
    m_startedAt.reset();
    m_pausedAt.reset();
    m_accumulatedPauseDuration = 0;
    m_finishAction = Action::preview;
    m_isStopping = false;
    setState(ScreenRecordingState::idle);
}

void ScreenRecordingManager::handleStreamError(ScreenRecordingCaptureError error) {
    if (m_state != ScreenRecordingState::recording && m_state != ScreenRecordingState::paused &&
        m_state != ScreenRecordingState::starting) {
        return;
    }
    const std::string description(describe(error));
    if (m_state == ScreenRecordingState::starting) {
        setErrorMessage("Screen recording failed to start: " + description);
        m_finishAction = Action::discard;
    } else {
        setErrorMessage(stoppedText(cause(description)));
        m_finishAction = Action::preview;
    }
    finish(false);
}

void ScreenRecordingManager::handleWriterFailure(platform::MovieWriteError error) {
    if (m_state != ScreenRecordingState::recording && m_state != ScreenRecordingState::paused) return;
    setErrorMessage(stoppedText(cause(error)));
    m_finishAction = Action::preview;
    finish(false);
}

}  // namespace recorder
