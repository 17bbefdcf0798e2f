// The start sequence of a recording: inputs, camera, session folder, target, writer, wiring,
// recorders, stream, manifest.

#include "recorder/PointerActivityRecorder.h"
#include "recorder/RecordingKeystrokeRecorder.h"
#include "recorder/ScreenRecordingManager.h"

namespace recorder {

namespace {

constexpr std::string_view kStartFailurePrefix = "Failed to start screen recording: ";

}  // namespace

bool ScreenRecordingManager::isStillCurrent(const std::optional<RecordingSession>& session) const {
    if (m_state != ScreenRecordingState::starting || m_isStopping) return false;
    return !session || m_session == session;
}

void ScreenRecordingManager::startEnded() {
    m_isStartRunning = false;
    if (auto next = std::exchange(m_afterStart, {})) next();
}

void ScreenRecordingManager::runStart(ScreenRecordingSource source, ScreenRecordingPurpose purpose,
                                      std::optional<std::uint32_t> displayID) {
    // A GIF is the picture alone: no sound and no camera, whatever the settings say.
    RecordingInputs inputs = purpose == ScreenRecordingPurpose::video
                                 ? m_services.preflight.currentRecordingInputs()
                                 : RecordingInputs{};
    inputs = m_services.preflight.validateRecordingInputs(std::move(inputs));
    if (!inputs.cameraDeviceID) m_services.camera.stopPreview();
    if (!isStillCurrent(std::nullopt)) {
        m_services.camera.stopPreview();
        startEnded();
        return;
    }
    m_services.preflight.showInputWarnings(inputs.warnings);

    auto session = m_services.makeSession();
    if (!session) {
        handleStartFailure(session.error().description);
        return;
    }
    m_session = *session;

    if (!inputs.cameraDeviceID) {
        continueStart(std::move(source), displayID, std::move(inputs), *session);
        return;
    }
    const std::string cameraID = *inputs.cameraDeviceID;
    m_services.camera.startRecording(
        session->fileURL(RecordingSession::kCameraMovie), cameraID, displayID,
        [this, alive = m_lifetime.handle(), source = std::move(source), displayID,
         inputs = std::move(inputs), session = *session](bool started) mutable {
            if (!alive.isAlive()) return;
            if (!isStillCurrent(session)) {
                // The finish that stopped the start closes the camera movie.
                startEnded();
                return;
            }
            if (!started) {
                m_services.preflight.showInputWarnings({std::string(kCameraStartWarning)});
                inputs.cameraDeviceID.reset();
            }
            continueStart(std::move(source), displayID, std::move(inputs), std::move(session));
        });
}

void ScreenRecordingManager::continueStart(ScreenRecordingSource source,
                                           std::optional<std::uint32_t>,
                                           RecordingInputs inputs, RecordingSession session) {
    if (!isStillCurrent(session)) {
        startEnded();
        return;
    }
    auto target = m_services.makeTarget(source, inputs.includesSystemAudio, inputs.microphoneDeviceID);
    if (!target) {
        handleStartFailure(target.error());
        return;
    }
    if (!reserveSessionSpace(session)) return;
    const std::filesystem::path movieURL = session.fileURL(RecordingSession::kScreenMovie);
    const ScreenRecordingAudioTracks tracks{
        .systemAudio = inputs.includesSystemAudio,
        .microphone = inputs.microphoneDeviceID.has_value(),
    };
    if (auto prepared = m_services.writer.prepare(movieURL, target->width, target->height, tracks);
        !prepared) {
        handleStartFailure(std::string(platform::describe(prepared.error())));
        return;
    }
    m_services.preflight.warnIfDiskIsNearlyFull(
        movieURL, screenVideoBitRate(target->width, target->height));

    wireCapture();
    m_services.camera.setRecordedRegion(target->captureRect);
    if (m_services.recordedRegionChanged) m_services.recordedRegionChanged(target->captureRect);
    m_services.pointer.start(
        RecordingInputMapping{
            .captureRect = target->captureRect,
            .pixelWidth = target->width,
            .pixelHeight = target->height,
        },
        target->tracksDynamicGeometry);
    m_services.keystrokes.start();

    if (auto sound = m_services.capture.startSound(*target); !sound) {
        handleStartFailure(std::string(describe(sound.error())));
        return;
    }
    // The display stays awake from here: the picture may wait a moment for the screen and the sound.
    m_services.displaySleep.end();
    m_services.displaySleep.begin("Screen recording in progress");
    m_screenRepainted = true;
    if (source.followsOwnWindows && m_services.whenScreenRepainted) {
        m_screenRepainted = false;
        m_services.whenScreenRepainted([this, alive = m_lifetime.handle()] {
            if (alive.isAlive()) m_screenRepainted = true;
        });
    }
    waitToStart(std::move(source), std::move(*target), std::move(inputs), std::move(session),
                m_services.clock.uptime());
}

void ScreenRecordingManager::waitToStart(ScreenRecordingSource source, ScreenRecordingCaptureTarget target,
                                         RecordingInputs inputs, RecordingSession session, double waitingSince) {
    if (!isStillCurrent(session)) {
        // The sound runs; the finish under way stops it.
        startEnded();
        return;
    }
    // The picture waits for the system sound, so the movie's sound starts with its first frame:
    // the record step keeps it flowing, so a recording started there gets it at once, and one
    // started otherwise (a shortcut, a script) waits while an idle sink gets going (a sink that
    // renders seconds ahead hands a new reader nothing until that block is played, however
    // short a latency the reader asks for). Meanwhile the pill reads as starting and a
    // script's start isn't answered yet, so nothing the user does after the start shows is
    // left out. The microphone isn't waited for: a microphone gives its first buffer within a
    // few milliseconds, and what it gives joins the movie at the time it was heard.
    const double waited = m_services.clock.uptime() - waitingSince;
    const bool waitsForScreen = !m_screenRepainted && waited < kRepaintWait;
    const bool waitsForSound = !m_services.capture.systemSoundHasBegun() && waited < kSystemSoundWait;
    if (waitsForScreen || waitsForSound) {
        m_isWaitingToStart = true;
        m_startWait = m_services.scheduler.schedule(
            kStartCheckInterval, [this, alive = m_lifetime.handle(), source = std::move(source),
                                  target = std::move(target), inputs = std::move(inputs),
                                  session = std::move(session), waitingSince]() mutable {
                if (!alive.isAlive()) return;
                m_isWaitingToStart = false;
                waitToStart(std::move(source), std::move(target), std::move(inputs), std::move(session),
                            waitingSince);
            });
        return;
    }
    startPicture(source, target, inputs, session);
}

void ScreenRecordingManager::startPicture(const ScreenRecordingSource& source,
                                          const ScreenRecordingCaptureTarget& target,
                                          const RecordingInputs& inputs, const RecordingSession& session) {
    const auto firstFrame = source.followsOwnWindows ? ScreenRecordingCapture::FirstFrame::onStillScreen
                                                     : ScreenRecordingCapture::FirstFrame::atOnce;
    if (auto started = m_services.capture.startPicture(target, firstFrame); !started) {
        handleStartFailure(std::string(describe(started.error())));
        return;
    }
    if (!isStillCurrent(session)) {
        // The stream runs; the finish under way stops it.
        startEnded();
        return;
    }

    CaptureManifest manifest;
    manifest.createdAt = m_services.clock.now();
    manifest.pixelWidth = target.width;
    manifest.pixelHeight = target.height;
    manifest.pixelScale = target.pointPixelScale;
    manifest.sourceDisplayID = target.displayID;
    manifest.pointerSynthesized = true;
    manifest.pressEffectsBaked = false;
    manifest.pressEffectsEnabled = true;
    manifest.includesSystemAudio = inputs.includesSystemAudio;
    manifest.includesMicrophone = inputs.microphoneDeviceID.has_value();
    m_manifest = manifest;
    writeStartManifest(session);

    m_startedAt = m_services.clock.now();
    m_pausedAt.reset();
    m_accumulatedPauseDuration = 0;
    setElapsedTime(0);
    setState(ScreenRecordingState::recording);
    startClock();
    scheduleSessionFileSave();
    startEnded();
}

void ScreenRecordingManager::wireCapture() {
    auto& writer = m_services.writer;
    auto& pointer = m_services.pointer;
    m_services.capture.onVideoFrame = [&writer, &pointer](const platform::ScreenFrame& frame) {
        // The pointer recorder measures the frame in points, `scaleFactor` pixels each; the
        // stream gives where the region lies in pixels.
        const double scale = frame.scale > 0 ? frame.scale : 1.0;
        const QRectF& content = frame.contentRect;
        pointer.noteVideoFrame({
            .uptime = frame.uptime,
            .screenRect = frame.screenRect,
            .contentRect = QRectF(content.topLeft() / scale, content.size() / scale),
            .scaleFactor = scale,
        });
        writer.appendVideo(frame.image, frame.uptime);
    };
    if (m_services.resetMeter) m_services.resetMeter();
    m_services.capture.onAudioSample = [&writer, feed = m_services.feedMeter](
                                           platform::AudioBuffer buffer, ScreenRecordingAudioKind kind) {
        if (kind == ScreenRecordingAudioKind::microphone && feed) {
            feed(buffer);
        }
        writer.appendAudio(std::move(buffer), kind);
    };
    auto& poster = m_services.poster;
    m_services.capture.onError = [this, &poster, alive = m_lifetime.handle()](
                                     ScreenRecordingCaptureError error) {
        poster.post([this, alive, error] {
            if (alive.isAlive()) handleStreamError(error);
        });
    };
    writer.setOnFailure([this, &poster, alive = m_lifetime.handle()](platform::MovieWriteError error) {
        poster.post([this, alive, error] {
            if (alive.isAlive()) handleWriterFailure(error);
        });
    });
}

void ScreenRecordingManager::handleStartFailure(const std::string& description) {
    if (m_isStopping) {
        startEnded();
        return;
    }
    m_isStopping = true;
    m_services.capture.stop();
    auto& writer = m_services.writer;
    foundation::runOffMain(
        writerTask(), [&writer] { writer.cancel(); },
        [this, description] {
            m_services.camera.cancelRecording();
            m_services.pointer.stop();
            if (m_session) m_session->deleteFolder();
            resetAfterRecording();
            const std::string message = std::string(kStartFailurePrefix) + description;
            setErrorMessage(message);
            hideControls();
            startEnded();
            m_services.preflight.showStartFailureAlert(description);
        });
}

}  // namespace recorder
