// The side files of a recording while it runs. "capture.json" is written when the recording
// starts, as it stands then: a length of 0 says the recording never finished; once the camera
// movie has its first picture it is written again with the camera's lead-in and size, so a
// recording cut short keeps its camera in step with the screen. "input.json" is
// written again every few seconds with the pointer and keys so far. Both are replaced
// atomically, so a recording cut short keeps all but its last seconds. Beside them the session
// holds disk space for the stop, so a movie that fills the disk leaves room for them.

#include <system_error>

#include "foundation/Log.h"
#include "recorder/PointerActivityRecorder.h"
#include "recorder/RecordingKeystrokeRecorder.h"
#include "recorder/ScreenRecordingManager.h"

namespace recorder {

namespace {

// What a save of "input.json" while recording came to.
struct SessionFileSave {
    std::size_t inputBytes = 0;
    // The disk had no room for the file or for the space held beside it.
    bool outOfSpace = false;
};

}  // namespace

bool ScreenRecordingManager::reserveSessionSpace(const RecordingSession& session) {
    auto held = m_services.reserveSpace(session.fileURL(RecordingSession::kSpaceReserve), kSpaceReserveBase);
    if (held) return true;
    if (!foundation::isOutOfSpace(held.error())) {
        // Not every file system can hold space ahead; the recording goes on without it.
        foundation::log::notice("Couldn't hold disk space for the recording's side files: " +
                                held.error().description);
        return true;
    }
    handleStartFailure(std::string(platform::describe(platform::MovieWriteError::DiskFull)));
    return false;
}

void ScreenRecordingManager::writeStartManifest(const RecordingSession& session) {
    auto bytes = RecordingSession::encode(m_manifest);
    if (!bytes) return;
    const auto write = m_services.writeSessionFile;
    const std::filesystem::path file = session.fileURL(RecordingSession::kManifest);
    m_writerQueue.async([write, file, bytes = std::move(*bytes)] {
        if (auto written = write(file, bytes, SessionFileWrite::atomic); !written) {
            foundation::log::notice("Couldn't write the recording's manifest at its start: " +
                                    written.error().description);
        }
    });
}

void ScreenRecordingManager::noteCameraStart(double screenStartUptime) {
    if (m_manifest.cameraLeadIn || !m_session) return;
    const auto camera = m_services.camera.recordingSoFar();
    if (!camera) return;
    m_manifest.cameraLeadIn = camera->firstFrameUptime - screenStartUptime;
    m_manifest.cameraWidth = camera->pixelWidth;
    m_manifest.cameraHeight = camera->pixelHeight;
    writeStartManifest(*m_session);
}

void ScreenRecordingManager::scheduleSessionFileSave() {
    m_sessionFileTimer.cancel();
    m_sessionFileTimer = m_services.scheduler.schedule(
        kSessionFileSaveInterval, [this, alive = m_lifetime.handle()] {
            if (alive.isAlive()) saveSessionFilesSoFar();
        });
}

void ScreenRecordingManager::saveSessionFilesSoFar() {
    const bool running = m_state == ScreenRecordingState::recording || m_state == ScreenRecordingState::paused;
    if (!running || m_isStopping || !m_session || m_isSavingSessionFiles) return;
    const ScreenRecordingWriter::Progress progress = m_services.writer.progress();
    if (!progress.sessionStartUptime) {
        scheduleSessionFileSave();  // no frame yet: nothing to place the pointer against
        return;
    }
    const double start = *progress.sessionStartUptime;
    const double duration = progress.duration;
    noteCameraStart(start);
    std::vector<RecordingKeystrokeEvent> captions = m_services.keystrokes.captionsSoFar(start, duration);
    const double now = m_services.clock.uptime();
    m_isSavingSessionFiles = true;
    const PointerActivityRecorder& pointer = m_services.pointer;
    const auto write = m_services.writeSessionFile;
    const auto reserve = m_services.reserveSpace;
    const RecordingSession session = *m_session;
    foundation::runOffMain(
        writerTask(),
        [&pointer, write, reserve, session, start, duration, now, captions = std::move(captions)]() mutable {
            SessionFileSave save;
            PointerCaptureFile input = pointer.captureFileSoFar(start, duration, now);
            input.keystrokes = std::move(captions);
            auto bytes = RecordingSession::encode(input);
            if (!bytes) return save;
            save.inputBytes = bytes->size();
            if (auto written = write(session.fileURL(RecordingSession::kInput), *bytes, SessionFileWrite::atomic);
                !written) {
                save.outOfSpace = foundation::isOutOfSpace(written.error());
                foundation::log::notice("Couldn't save the recording's input timeline so far: " +
                                        written.error().description);
                return save;
            }
            // Room for the file twice over: written again at the stop beside this one, and grown
            // meanwhile.
            const std::uintmax_t wanted = kSpaceReserveBase + 2 * std::uintmax_t(save.inputBytes);
            if (auto held = reserve(session.fileURL(RecordingSession::kSpaceReserve), wanted); !held) {
                save.outOfSpace = foundation::isOutOfSpace(held.error());
            }
            return save;
        },
        [this](SessionFileSave save) {
            m_isSavingSessionFiles = false;
            const bool running =
                m_state == ScreenRecordingState::recording || m_state == ScreenRecordingState::paused;
            if (!running || m_isStopping) return;
            if (save.outOfSpace) {
                // The disk is all but full: the recording stops while its side files still fit.
                handleWriterFailure(platform::MovieWriteError::DiskFull);
                return;
            }
            scheduleSessionFileSave();
        });
}

void ScreenRecordingManager::releaseSessionSpace(const RecordingSession& session) {
    std::error_code ignored;
    std::filesystem::remove(session.fileURL(RecordingSession::kSpaceReserve), ignored);
}

}  // namespace recorder
