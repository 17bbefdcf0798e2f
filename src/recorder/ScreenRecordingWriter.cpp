#include "recorder/ScreenRecordingWriter.h"

#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

namespace recorder {

namespace {

constexpr double kFrameInterval = 1.0 / 60.0;
// The last frame waits for a busy encoder at most this often, this long each time.
constexpr int kFinalFrameChecks = 100;
constexpr auto kFinalFrameCheckInterval = std::chrono::milliseconds(5);

}  // namespace

ScreenRecordingWriter::ScreenRecordingWriter(platform::MovieWriterFactory& factory)
    : m_factory(factory)
{
    reset();
}

std::expected<void, platform::MovieWriteError> ScreenRecordingWriter::prepare(
    const std::filesystem::path& outputURL, int width, int height,
    ScreenRecordingAudioTracks tracks)
{
    std::error_code ignored;
    std::filesystem::remove(outputURL, ignored);

    platform::MovieWriterSettings settings;
    settings.file = outputURL;
    settings.width = width;
    settings.height = height;
    settings.videoBitRate = screenVideoBitRate(width, height);
    settings.expectedFrameRate = 60;
    settings.keyFrameInterval = 60;
    settings.fragmentSeconds = 2;
    std::optional<int> systemTrack, microphoneTrack;
    const auto addTrack = [&](int channels) {
        const AudioTrackSettings audio = audioOutputSettings(channels);
        settings.audioTracks.push_back({audio.sampleRate, audio.channelCount, audio.bitRate});
        return static_cast<int>(settings.audioTracks.size()) - 1;
    };
    if (tracks.systemAudio) systemTrack = addTrack(2);
    if (tracks.microphone) microphoneTrack = addTrack(1);

    auto writer = m_factory.create(settings);
    if (!writer) return std::unexpected(writer.error());

    std::lock_guard lock(m_mutex);
    reset();
    m_writer = std::move(*writer);
    m_outputURL = outputURL;
    m_systemTrack = systemTrack;
    m_microphoneTrack = microphoneTrack;
    return {};
}

bool ScreenRecordingWriter::acceptsCaptureTime(double t) const
{
    if (!std::isfinite(t) || !m_timing.pauses.accepts(t)) return false;
    if (m_timing.endTime && t >= *m_timing.endTime) return false;
    return true;
}

double ScreenRecordingWriter::movieTime(double t) const
{
    return m_timing.pauses.movieTime(t);
}

bool ScreenRecordingWriter::checkStatus(std::optional<platform::MovieWriteError> error,
                                        std::optional<platform::MovieWriteError>& report)
{
    if (!m_writer) return false;
    if (!error) error = m_writer->failure();
    if (!error && !m_failureError) return true;
    if (!m_failureError) m_failureError = error;
    if (!m_didReportFailure) {
        m_didReportFailure = true;
        report = m_failureError;
    }
    return false;
}

void ScreenRecordingWriter::report(std::optional<platform::MovieWriteError> error)
{
    if (!error) return;
    std::function<void(platform::MovieWriteError)> onFailure;
    {
        std::lock_guard lock(m_mutex);
        onFailure = m_onFailure;
    }
    if (onFailure) onFailure(*error);
}

void ScreenRecordingWriter::appendVideo(const QImage& frame, double t)
{
    std::optional<platform::MovieWriteError> failure;
    {
        std::lock_guard lock(m_mutex);
        appendVideoLocked(frame, t, failure);
    }
    report(failure);
}

void ScreenRecordingWriter::appendVideoLocked(const QImage& frame, double t,
                                              std::optional<platform::MovieWriteError>& failure)
{
    if (!m_writer || frame.isNull() || !acceptsCaptureTime(t)) return;
    m_timing.pauses.startAt(t);
    const double m = movieTime(t);
    if (m < 0 || !checkStatus(std::nullopt, failure)) return;
    // Times never repeat or run backwards.
    if (m_timing.lastVideoTime && m <= *m_timing.lastVideoTime) return;
    if (m_pending && m <= m_pending->movieTime) return;
    // The encoder is never waited for while recording: a frame finding it busy waits as the
    // pending one, and the one it replaces is dropped.
    if (writePendingLocked(failure) && m_writer->isReadyForVideo()) {
        writeFrameLocked(frame, m, failure);
        return;
    }
    if (m_failureError) return;
    if (m_pending) ++m_droppedFrames;
    m_pending = PendingFrame{frame, m};
}

bool ScreenRecordingWriter::writePendingLocked(std::optional<platform::MovieWriteError>& failure)
{
    if (!m_pending) return true;
    if (!m_writer->isReadyForVideo()) return false;
    PendingFrame pending = std::move(*m_pending);
    m_pending.reset();
    return writeFrameLocked(pending.frame, pending.movieTime, failure);
}

bool ScreenRecordingWriter::writeFrameLocked(const QImage& frame, double m,
                                             std::optional<platform::MovieWriteError>& failure)
{
    if (auto appended = m_writer->appendVideo(frame, m); !appended) {
        checkStatus(appended.error(), failure);
        return false;
    }
    m_timing.latestAdjustedTime = m;
    m_timing.lastVideoTime = m;
    m_lastFrame = frame;
    ++m_frameCount;
    return true;
}

void ScreenRecordingWriter::appendAudio(platform::AudioBuffer buffer, ScreenRecordingAudioKind kind)
{
    std::optional<platform::MovieWriteError> failure;
    {
        std::lock_guard lock(m_mutex);
        const std::optional<int> track =
            kind == ScreenRecordingAudioKind::microphone ? m_microphoneTrack : m_systemTrack;
        if (!m_writer || !track || !m_timing.pauses.startTime()) return;
        const double t = buffer.uptime;
        if (!acceptsCaptureTime(t)) return;
        if (kind == ScreenRecordingAudioKind::microphone && m_declicker) {
            m_declicker->process(std::as_writable_bytes(std::span(buffer.samples)),
                                 {.isFloat = true,
                                  .bitsPerChannel = 32,
                                  .channelsPerFrame = buffer.channelCount,
                                  .sampleRate = double(buffer.sampleRate)});
        }
        const double m = movieTime(t);
        if (m >= 0 && checkStatus(std::nullopt, failure)) {
            writePendingLocked(failure);
            if (auto appended = m_writer->appendAudio(*track, buffer.samples, m); !appended)
                checkStatus(appended.error(), failure);
        }
    }
    report(failure);
}

void ScreenRecordingWriter::pause(double h)
{
    std::optional<platform::MovieWriteError> failure;
    {
        std::lock_guard lock(m_mutex);
        const bool writes = m_writer && m_timing.pauses.startTime() && !m_timing.pauses.isPaused() &&
                            std::isfinite(h) && checkStatus(std::nullopt, failure);
        m_timing.pauses.pause(h);
        if (writes) {
            // What was recorded up to the pause goes to the disk now, not when the next key
            // frame comes after the resume: a program killed while paused keeps all of it.
            writePendingLocked(failure);
            m_writer->flushAtPause(std::max(0.0, movieTime(h)));
        }
    }
    report(failure);
}

void ScreenRecordingWriter::resume(double h)
{
    std::lock_guard lock(m_mutex);
    m_timing.pauses.resume(h);
}

void ScreenRecordingWriter::markEnd(double h)
{
    std::lock_guard lock(m_mutex);
    if (!m_timing.endTime) m_timing.endTime = h;
}

void ScreenRecordingWriter::appendFinalFrame(std::optional<platform::MovieWriteError>& failure)
{
    const auto encoderHasRoom = [this] {
        for (int check = 0; check < kFinalFrameChecks && !m_writer->isReadyForVideo(); ++check)
            std::this_thread::sleep_for(kFinalFrameCheckInterval);
        return m_writer->isReadyForVideo();
    };
    if (!m_writer || m_failureError || m_writer->failure()) return;
    if (m_pending) {
        if (!encoderHasRoom()) {
            ++m_droppedFrames;
            m_pending.reset();
        } else if (!writePendingLocked(failure)) {
            return;
        }
    }
    if (m_lastFrame.isNull() || !m_timing.lastVideoTime) return;
    const std::optional<double> endPoint =
        m_timing.pauses.isPaused() ? m_timing.pauses.pauseStartTime() : m_timing.endTime;
    if (!endPoint) return;
    const double end = movieTime(*endPoint);
    if (end - *m_timing.lastVideoTime <= kFrameInterval) return;
    if (!encoderHasRoom()) return;
    if (m_writer->appendVideo(m_lastFrame, end)) {
        m_timing.latestAdjustedTime = end;
        m_timing.lastVideoTime = end;
    }
}

ScreenRecordingWriterResult ScreenRecordingWriter::finish()
{
    std::lock_guard lock(m_mutex);
    ScreenRecordingWriterResult result;
    result.url = m_outputURL;
    if (!m_writer) {
        reset();
        return result;
    }
    std::optional<platform::MovieWriteError> failure;
    appendFinalFrame(failure);
    result.sessionStartUptime = m_timing.pauses.startTime();
    result.duration = m_timing.latestAdjustedTime;
    result.frameCount = m_frameCount;
    result.droppedFrameCount = m_droppedFrames;
    const std::optional<double> end =
        m_timing.lastVideoTime ? std::optional(m_timing.latestAdjustedTime) : std::nullopt;
    auto finished = m_writer->finish(end);
    result.error = m_failureError;
    if (!result.error && !finished) result.error = finished.error();
    // A movie the disk cut short lasts what its file kept.
    if (const auto kept = m_writer->keptDuration(); kept && *kept < result.duration) result.duration = *kept;
    reset();
    return result;
}

void ScreenRecordingWriter::cancel()
{
    std::lock_guard lock(m_mutex);
    if (m_writer) m_writer->cancel();
    if (m_outputURL) {
        std::error_code ignored;
        std::filesystem::remove(*m_outputURL, ignored);
    }
    reset();
}

void ScreenRecordingWriter::setOnFailure(std::function<void(platform::MovieWriteError)> onFailure)
{
    std::lock_guard lock(m_mutex);
    m_onFailure = std::move(onFailure);
}

int ScreenRecordingWriter::droppedFrameCount() const
{
    std::lock_guard lock(m_mutex);
    return m_droppedFrames;
}

ScreenRecordingWriter::Progress ScreenRecordingWriter::progress() const
{
    std::lock_guard lock(m_mutex);
    if (!m_writer) return {};
    return {m_timing.pauses.startTime(), m_timing.latestAdjustedTime};
}

void ScreenRecordingWriter::reset()
{
    m_writer.reset();
    m_outputURL.reset();
    m_systemTrack.reset();
    m_microphoneTrack.reset();
    m_timing = {};
    m_lastFrame = {};
    m_pending.reset();
    m_failureError.reset();
    m_didReportFailure = false;
    m_frameCount = 0;
    m_droppedFrames = 0;
    m_declicker = std::make_unique<MicrophoneDeclicker>();
}

}  // namespace recorder
