#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QImage>

#include "platform/AudioBuffer.h"
#include "platform/MovieWriter.h"
#include "recorder/MicrophoneDeclicker.h"
#include "recorder/MoviePauseShift.h"
#include "recorder/ScreenRecordingCaptureTarget.h"

namespace recorder {

// What a finished screen movie is: where, why it may be incomplete, when its first frame was
// grabbed (uptime seconds; none without frames) and how long it lasts.
struct ScreenRecordingWriterResult {
    std::optional<std::filesystem::path> url;
    std::optional<platform::MovieWriteError> error;
    std::optional<double> sessionStartUptime;
    double duration = 0;
    // Frames given to the encoder (the last one repeated at the end not counted), and those
    // dropped because its queue was full.
    int frameCount = 0;
    int droppedFrameCount = 0;
};

// The tracks a screen movie gets besides its picture.
struct ScreenRecordingAudioTracks {
    bool systemAudio = false;
    bool microphone = false;
};

// Turns grabbed frames and captured sound into "screen.mov": pauses are cut out by shifting
// everything after them, the movie starts with its first frame and ends where the user
// stopped, repeating the last frame when the screen held still. Captured times, pause,
// resume and end times are uptimes of one clock. One writer serves recording after recording.
// Guarded by one mutex: the frame and sound threads append, the main thread pauses, resumes
// and marks the end; finish() and cancel() block, so call them off the main thread.
class ScreenRecordingWriter {
public:
    explicit ScreenRecordingWriter(platform::MovieWriterFactory& factory);

    // Creates the movie (replacing any file there) and resets the timing.
    [[nodiscard]] std::expected<void, platform::MovieWriteError> prepare(
        const std::filesystem::path& outputURL, int width, int height,
        ScreenRecordingAudioTracks tracks);

    // Called on the frame thread. A frame finding the encoder busy waits as the pending one,
    // replacing (and counting as dropped) any older pending frame; it goes in when the encoder
    // has room, at the next frame, sound buffer or the finish. So the last change before the
    // screen holds still is never lost.
    void appendVideo(const QImage& frame, double uptime);
    // Called on the sound thread. Microphone sound is declicked first.
    void appendAudio(platform::AudioBuffer buffer, ScreenRecordingAudioKind kind);

    // Pausing also sends the movie up to the pause to the disk (the encoder works on it
    // without blocking), so a recording killed while paused keeps all of it.
    void pause(double uptime);
    void resume(double uptime);
    // Nothing grabbed at or after this time is written; the first mark counts.
    void markEnd(double uptime);

    // Ends the movie and resets for the next recording.
    [[nodiscard]] ScreenRecordingWriterResult finish();
    // Stops writing and deletes the file.
    void cancel();

    // Called at most once per recording, on the thread whose append (or pause) met the failure.
    void setOnFailure(std::function<void(platform::MovieWriteError)> onFailure);
    // Frames dropped in this recording because the encoder's queue was full.
    [[nodiscard]] int droppedFrameCount() const;
    // How far the movie being written has come: its first frame's uptime (none before the
    // first frame) and its length so far. Any thread.
    struct Progress {
        std::optional<double> sessionStartUptime;
        double duration = 0;
    };
    [[nodiscard]] Progress progress() const;

private:
    struct Timing {
        MoviePauseShift pauses;
        double latestAdjustedTime = 0;
        std::optional<double> lastVideoTime;
        std::optional<double> endTime;
    };

    // Whether a buffer grabbed at `t` falls outside every pause and before the end.
    bool acceptsCaptureTime(double t) const;
    double movieTime(double t) const;
    // False once the movie failed; the first failure is kept and reported (returned here,
    // so the caller can report it outside the lock).
    bool checkStatus(std::optional<platform::MovieWriteError> error,
                     std::optional<platform::MovieWriteError>& report);
    void report(std::optional<platform::MovieWriteError> error);
    void appendVideoLocked(const QImage& frame, double uptime,
                           std::optional<platform::MovieWriteError>& failure);
    // Writes the pending frame if the encoder has room; true when none is left pending.
    bool writePendingLocked(std::optional<platform::MovieWriteError>& failure);
    bool writeFrameLocked(const QImage& frame, double movieTime,
                          std::optional<platform::MovieWriteError>& failure);
    void appendFinalFrame(std::optional<platform::MovieWriteError>& failure);
    void reset();

    platform::MovieWriterFactory& m_factory;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex:
    std::unique_ptr<platform::MovieWriter> m_writer;
    std::optional<std::filesystem::path> m_outputURL;
    std::optional<int> m_systemTrack;
    std::optional<int> m_microphoneTrack;
    Timing m_timing;
    QImage m_lastFrame;
    // A frame that found the encoder busy, with its movie time.
    struct PendingFrame {
        QImage frame;
        double movieTime = 0;
    };
    std::optional<PendingFrame> m_pending;
    std::optional<platform::MovieWriteError> m_failureError;
    bool m_didReportFailure = false;
    int m_frameCount = 0;
    int m_droppedFrames = 0;
    std::function<void(platform::MovieWriteError)> m_onFailure;
    std::unique_ptr<MicrophoneDeclicker> m_declicker;
};

}  // namespace recorder
