#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>

#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"
#include "platform/CameraCapture.h"
#include "platform/MovieWriter.h"
#include "recorder/CameraMovieWriter.h"
#include "recorder/RecordingCollaborators.h"

namespace recorder {

// The camera as the camera recording manager drives it: a capture session for one camera at a
// time, and the camera movie written from its pictures. Every completion runs later on the main
// thread, in the order the calls were made; an empty one is allowed where nothing waits. Main thread only (pause and resume of the movie
// are immediate).
class CameraEngine {
public:
    virtual ~CameraEngine() = default;

    // Opens the camera and starts its pictures; stops a session that ran before.
    virtual void startSession(const std::string& deviceID,
                              std::function<void(std::expected<void, platform::CameraError>)> done) = 0;
    // Stops and closes the camera; never fails.
    virtual void stopSession(std::function<void()> done) = 0;
    // Opens the camera movie at the size the camera delivers. CannotCreate without a running
    // camera.
    virtual void beginWriting(const std::filesystem::path& outputURL,
                              std::function<void(std::expected<void, platform::MovieWriteError>)> done) = 0;
    virtual void pauseWriting() = 0;
    virtual void resumeWriting() = 0;
    // Completes the movie (CameraMovieWriter::finish()).
    virtual void finishWriting(std::function<void(std::optional<CameraRecordingResult>)> done) = 0;
    // Abandons the movie and deletes its file.
    virtual void cancelWriting(std::function<void()> done) = 0;

    // The newest picture of the running camera, mirrored; null when none came yet. Any thread.
    [[nodiscard]] virtual QImage latestFrame() const = 0;
    // The open movie's first picture and size (CameraMovieWriter::startedSoFar()). Any thread.
    [[nodiscard]] virtual std::optional<CameraRecordingResult> writtenSoFar() const = 0;
};

// The engine over a platform camera: opening, closing and the movie's start and end run on
// its session queue, pictures arrive on the camera's thread and go to the movie writer there
// (a writer still busy with one makes the camera drop the next). The writer's pause and resume
// read the clock at the moment of the call.
class CameraCaptureEngine final : public CameraEngine {
public:
    // Everything must outlive the engine.
    CameraCaptureEngine(platform::CameraCapture& capture, platform::MovieWriterFactory& writers,
                        const platform::MovieReader& reader, const foundation::Clock& clock,
                        foundation::MainThreadPoster& poster);
    ~CameraCaptureEngine() override;

    void startSession(const std::string& deviceID,
                      std::function<void(std::expected<void, platform::CameraError>)> done) override;
    void stopSession(std::function<void()> done) override;
    void beginWriting(const std::filesystem::path& outputURL,
                      std::function<void(std::expected<void, platform::MovieWriteError>)> done) override;
    void pauseWriting() override;
    void resumeWriting() override;
    void finishWriting(std::function<void(std::optional<CameraRecordingResult>)> done) override;
    void cancelWriting(std::function<void()> done) override;
    [[nodiscard]] QImage latestFrame() const override;
    [[nodiscard]] std::optional<CameraRecordingResult> writtenSoFar() const override {
        return m_writer.startedSoFar();
    }

    // Waits until every job queued on the session queue has run (tests and shutdown).
    void drain() { m_sessionQueue.drain(); }

private:
    // Session queue only.
    void teardown();
    foundation::BackgroundTask sessionTask();

    platform::CameraCapture& m_capture;
    foundation::MainThreadPoster& m_poster;
    CameraMovieWriter m_writer;
    // Session queue only: the size of the running camera.
    std::optional<QSize> m_activeSize;

    mutable std::mutex m_frameMutex;
    QImage m_latestFrame;  // guarded by m_frameMutex

    foundation::Lifetime m_lifetime;
    // Last: its destructor finishes the queued work while everything above still exists.
    foundation::SerialQueue m_sessionQueue{"com.quorvian.kestrelcapture.camera.session"};
};

}  // namespace recorder
