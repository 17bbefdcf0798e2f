#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include <QImage>

#include "platform/MovieWriter.h"
#include "recorder/MoviePauseShift.h"
#include "recorder/RecordingCollaborators.h"

namespace foundation {
class Clock;
}

namespace platform {
class MovieReader;
}

namespace recorder {

// The camera movie's bit rate: 6 bits per pixel of a frame each second, never below 6 Mbit/s.
[[nodiscard]] std::int64_t cameraVideoBitRate(int width, int height);

// Writes the camera's pictures into "camera.mov" while a recording runs: H.264 at the camera's
// size, 30 pictures a second expected, a fragment every 2 s, no sound. The movie starts with
// the first picture taken and has the recording's pauses cut out; its result tells when that
// picture was taken (uptime seconds), which ties it to the screen movie. Pictures that come
// while no movie is open (the preview alone) are dropped.
//
// Guarded by one mutex: the camera's thread appends, the main thread pauses and resumes (at
// the moment of the call, on the clock the pictures are stamped with); begin(), finish() and
// cancel() block on the encoder, so call them off the main thread.
class CameraMovieWriter {
public:
    // All three must outlive the writer. `reader` checks what is left of a movie whose
    // writing failed.
    CameraMovieWriter(platform::MovieWriterFactory& factory, const platform::MovieReader& reader,
                      const foundation::Clock& clock);

    // Opens a new movie at `outputURL`, replacing any file there.
    [[nodiscard]] std::expected<void, platform::MovieWriteError> begin(
        const std::filesystem::path& outputURL, int width, int height);
    // One picture (BGRA at the movie's size) taken at `uptime`. Dropped while no movie is
    // open, while paused, when taken before the latest resume, when its time in the movie is
    // not after the last one written, and when the encoder is busy.
    void append(const QImage& frame, double uptime);
    // Pausing also sends the movie up to the pause to the disk, as the screen movie's writer does.
    void pause();
    void resume();

    // Completes the movie. None when no movie was open or no picture went in. A movie whose
    // writing failed keeps what was written when that can still be read, and is deleted
    // (none) when it can't.
    [[nodiscard]] std::optional<CameraRecordingResult> finish();
    // Abandons the movie and deletes its file. Nothing when none is open.
    void cancel();

    [[nodiscard]] bool isOpen() const;
    // What finish() would say of the movie as it stands: when its first picture was taken and
    // its size. None while no movie is open or before its first picture.
    [[nodiscard]] std::optional<CameraRecordingResult> startedSoFar() const;

private:
    // Whether what the file holds can be played: a picture of it decodes.
    bool isReadable(const std::filesystem::path& file) const;
    // startedSoFar() with m_mutex held.
    [[nodiscard]] std::optional<CameraRecordingResult> started() const;
    void reset();

    platform::MovieWriterFactory& m_factory;
    const platform::MovieReader& m_reader;
    const foundation::Clock& m_clock;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex:
    std::unique_ptr<platform::MovieWriter> m_writer;
    std::optional<std::filesystem::path> m_outputURL;
    MoviePauseShift m_pauses;
    std::optional<double> m_lastAppendedTime;
    bool m_failed = false;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
};

}  // namespace recorder
