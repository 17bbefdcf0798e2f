#pragma once

#include <QObject>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "foundation/FileOps.h"
#include "foundation/SerialQueue.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingCollaborators.h"
#include "recorder/RecordingPreflight.h"
#include "recorder/RecordingSession.h"
#include "recorder/ScreenRecordingCapture.h"
#include "recorder/ScreenRecordingSource.h"
#include "recorder/ScreenRecordingWriter.h"

namespace recorder {

class PointerActivityRecorder;
class RecordingKeystrokeRecorder;

enum class ScreenRecordingState { idle, starting, recording, paused, finishing };
enum class ScreenRecordingPurpose { video, gif };
// How a session side file is written: replaced atomically, or written straight in.
enum class SessionFileWrite { atomic, plain };
[[nodiscard]] std::expected<void, foundation::FileError> writeSessionFileToDisk(
    const std::filesystem::path& file, std::string_view bytes, SessionFileWrite mode);

// What the next finish does with the recording: hand it on, throw it away, throw it away and
// record the same source again, or hand it to the quitting program.
enum class ScreenRecordingFinishAction { preview, discard, restart, terminate };

// Runs a screen recording from the user's start to the written session folder: the state, the
// elapsed-time clock, the message the user sees, and the start and finish sequences that drive
// the capture stream, the movie writer, the pointer and keystroke recorders and the camera.
// Collaborators are handed in (fakes in tests). The waits of the start (the camera, the screen
// drawn again after the capture overlay, the system sound's first buffer) and of the finish (closing the movies, off the main
// thread) are the only points where user commands interleave; the start checks after each that
// it is still the current one. While it records, the session's
// side files are kept on disk as they grow, with room held for their last write.
// Main thread only.
class ScreenRecordingManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
    Q_PROPERTY(double elapsedTime READ elapsedTime NOTIFY elapsedTimeChanged)

public:
    using FinishHandler =
        std::function<void(const RecordingSession& session, std::optional<std::uint32_t> displayID)>;
    using TerminationHandler = std::function<void(std::optional<RecordingSession> session)>;
    using TargetMaker = std::function<std::expected<ScreenRecordingCaptureTarget, std::string>(
        const ScreenRecordingSource& source, bool capturesSystemAudio,
        std::optional<std::string> microphoneDeviceID)>;

    struct Services {
        ScreenRecordingCapture& capture;
        ScreenRecordingWriter& writer;
        PointerActivityRecorder& pointer;
        RecordingKeystrokeRecorder& keystrokes;
        RecordingCamera& camera;
        RecordingControls& controls;
        RecordingPreflight& preflight;
        RecordingScreenAccess& screenAccess;
        DisplaySleepBlocker& displaySleep;
        foundation::Clock& clock;
        foundation::Scheduler& scheduler;
        // Carries the finish's results back from the writer's queue.
        foundation::MainThreadPoster& poster;
        // The session folder of a new recording.
        std::function<std::expected<RecordingSession, foundation::FileError>()> makeSession =
            [] { return RecordingSession::makeNew(); };
        // The capture target for a source, looked up afresh; the error's sentence when the
        // display or window has gone. Defaults to defaultCaptureTarget.
        TargetMaker makeTarget;
        // The window recording's display: the one under the pointer.
        std::function<std::optional<std::uint32_t>()> displayUnderPointer;
        // Registers the retake shortcut while a recording runs.
        std::function<void(bool active)> setRetakeHotkeyActive;
        // The preview cards go to the recorded display.
        std::function<void(std::optional<std::uint32_t> displayID)> placePreviews;
        // Told the part of the desktop the recording captures (global logical coordinates) once
        // it is known, and none once the recording has ended: X11 can't leave our own windows
        // out of the frames, so those that must stay out keep off that part meanwhile.
        std::function<void(std::optional<QRectF> region)> recordedRegionChanged;
        // Writes a session side file; an atomic write may fall back to a plain one.
        std::function<std::expected<void, foundation::FileError>(
            const std::filesystem::path& file, std::string_view bytes, SessionFileWrite mode)>
            writeSessionFile = writeSessionFileToDisk;
        // The live microphone meter: reset, and fed with the microphone's sound (any thread).
        std::function<void()> resetMeter;
        std::function<void(const platform::AudioBuffer&)> feedMeter;
        // Calls `done` on the main thread once what our own windows showed on the screen just
        // before a recording asked for from them (the capture overlay's bars) has been drawn
        // over by what lay beneath; unset: nothing to wait for.
        std::function<void(std::function<void()> done)> whenScreenRepainted;
        // Holds `bytes` of the disk in `file` (see foundation::reserveFileSpace). Called on the
        // main thread at the start, then on the finish's queue.
        std::function<std::expected<void, foundation::FileError>(const std::filesystem::path& file,
                                                                 std::uintmax_t bytes)>
            reserveSpace = foundation::reserveFileSpace;
    };

    // While it records, "input.json" is written again this often, so a recording cut short
    // (the program killed, the computer off) keeps all but its last seconds of pointer and keys.
    static constexpr double kSessionFileSaveInterval = 3;
    // A recording asked for from our own windows waits this long at most for the screen to
    // be drawn again where they were, looking every kStartCheckInterval.
    static constexpr double kRepaintWait = 1.5;
    // A recording of the system sound waits this long at most for its first buffer: a sink
    // that idles renders up to two seconds ahead, and its monitor gives nothing meanwhile.
    static constexpr double kSystemSoundWait = 2.5;
    static constexpr double kStartCheckInterval = 0.01;
    // The disk space held for the side files beyond twice the size of "input.json" so far: the
    // stop writes "input.json" and "capture.json" again and the history index gets its row,
    // each beside the file it replaces.
    static constexpr std::uintmax_t kSpaceReserveBase = std::uintmax_t{4} << 20;

    explicit ScreenRecordingManager(Services services, QObject* parent = nullptr);
    ~ScreenRecordingManager() override;

    [[nodiscard]] ScreenRecordingState state() const { return m_state; }
    [[nodiscard]] double elapsedTime() const { return m_elapsedTime; }
    [[nodiscard]] const std::optional<std::string>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] ScreenRecordingPurpose purpose() const { return m_purpose; }
    [[nodiscard]] ScreenRecordingFinishAction finishAction() const { return m_finishAction; }
    [[nodiscard]] const CaptureManifest& manifest() const { return m_manifest; }

    void setOnFinishRecording(FinishHandler handler) { m_onFinishRecording = std::move(handler); }
    void setOnFinishGIFRecording(FinishHandler handler) { m_onFinishGIFRecording = std::move(handler); }

    void start(const ScreenRecordingSource& source, ScreenRecordingPurpose purpose);
    void stop();
    void pause();
    void resume();
    void discard();
    void restart();
    void finish(bool marksEndTime);
    // The program quits: the recording is finished and saved with nothing shown, and
    // `completion` gets the session (or nothing). Runs `completion` at once when idle.
    void finishForTermination(TerminationHandler completion);
    void updateElapsedTime();

    [[nodiscard]] std::optional<std::string> currentSourceLabel() const;
    [[nodiscard]] std::string currentSourceSymbolName() const;
    [[nodiscard]] std::optional<std::filesystem::path> currentRecordingSessionURL() const;
    [[nodiscard]] const std::optional<ScreenRecordingSource>& currentSource() const {
        return m_currentSource;
    }

signals:
    void stateChanged();
    void elapsedTimeChanged();
    void errorMessageChanged();
    void purposeChanged();

private:
    int stateValue() const { return static_cast<int>(m_state); }
    void setState(ScreenRecordingState state);
    void setElapsedTime(double seconds);
    void setErrorMessage(std::optional<std::string> message);
    void setPurpose(ScreenRecordingPurpose purpose);
    double secondsSince(foundation::Date date) const;

    // The start sequence (ScreenRecordingStart.cpp).
    void runStart(ScreenRecordingSource source, ScreenRecordingPurpose purpose,
                  std::optional<std::uint32_t> displayID);
    void continueStart(ScreenRecordingSource source, std::optional<std::uint32_t> displayID,
                       RecordingInputs inputs, RecordingSession session);
    // The picture starts once the screen has been drawn again where our windows were and the
    // system sound has given its first buffer (each waited for at most its time from
    // `waitingSince`, an uptime), the sound already running.
    void waitToStart(ScreenRecordingSource source, ScreenRecordingCaptureTarget target, RecordingInputs inputs,
                     RecordingSession session, double waitingSince);
    void startPicture(const ScreenRecordingSource& source, const ScreenRecordingCaptureTarget& target,
                      const RecordingInputs& inputs, const RecordingSession& session);
    void wireCapture();
    bool isStillCurrent(const std::optional<RecordingSession>& session) const;
    void handleStartFailure(const std::string& description);
    // The start sequence ended, whichever way; a finish waiting for it goes on.
    void startEnded();
    void startClock();

    // The side files while recording (ScreenRecordingSessionFiles.cpp).
    // Holds the disk space for the side files of the new session; false (after the start
    // failure) when the disk has no room for them.
    bool reserveSessionSpace(const RecordingSession& session);
    void writeStartManifest(const RecordingSession& session);
    // Once the camera movie has its first picture, the manifest on disk gets its lead-in over
    // the screen's first frame (`screenStartUptime`) and its size; once per recording.
    void noteCameraStart(double screenStartUptime);
    void scheduleSessionFileSave();
    void saveSessionFilesSoFar();
    // The held space goes back, so the side files and the history fit whatever the movie left.
    void releaseSessionSpace(const RecordingSession& session);

    // The finish sequence (ScreenRecordingFinish.cpp).
    void runFinish();
    void closeMovies();
    void completeFinish(const ScreenRecordingWriterResult& writerResult,
                        const std::optional<CameraRecordingResult>& camera);
    void writeSessionFiles(const RecordingSession& session,
                           const ScreenRecordingWriterResult& writerResult,
                           std::vector<std::string>& warnings);
    void resetAfterRecording();
    void hideControls();
    void handleStreamError(ScreenRecordingCaptureError error);
    void handleWriterFailure(platform::MovieWriteError error);
    foundation::BackgroundTask writerTask();

    Services m_services;
    ScreenRecordingState m_state = ScreenRecordingState::idle;
    double m_elapsedTime = 0;
    std::optional<std::string> m_errorMessage;
    FinishHandler m_onFinishRecording;
    FinishHandler m_onFinishGIFRecording;
    ScreenRecordingPurpose m_purpose = ScreenRecordingPurpose::video;
    std::optional<std::uint32_t> m_displayID;
    std::optional<RecordingSession> m_session;
    CaptureManifest m_manifest;
    std::optional<foundation::Date> m_startedAt;
    std::optional<foundation::Date> m_pausedAt;
    double m_accumulatedPauseDuration = 0;
    foundation::ScheduledTask m_timer;
    foundation::ScheduledTask m_sessionFileTimer;
    foundation::ScheduledTask m_startWait;
    // The start waits in m_startWait for the screen to be drawn again and the system sound.
    bool m_isWaitingToStart = false;
    bool m_screenRepainted = true;
    // A save of the side files is under way on the finish's queue.
    bool m_isSavingSessionFiles = false;
    ScreenRecordingFinishAction m_finishAction = ScreenRecordingFinishAction::preview;
    bool m_isStopping = false;
    std::optional<ScreenRecordingSource> m_currentSource;
    TerminationHandler m_terminationCompletion;
    // The start sequence has not ended yet; a finish waits for it in m_afterStart.
    bool m_isStartRunning = false;
    std::function<void()> m_afterStart;

    foundation::Lifetime m_lifetime;
    // Last: its destructor finishes the writer's jobs before the rest goes.
    foundation::SerialQueue m_writerQueue{"kestrelcapture.recording.finish"};
};

// The capture target of a source as it was picked; the error's sentence when its display or
// window has gone.
[[nodiscard]] std::expected<ScreenRecordingCaptureTarget, std::string> defaultCaptureTarget(
    const ScreenRecordingSource& source, bool capturesSystemAudio,
    std::optional<std::string> microphoneDeviceID);

}  // namespace recorder
