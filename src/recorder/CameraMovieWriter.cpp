#include "recorder/CameraMovieWriter.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "foundation/Clock.h"
#include "platform/MovieReader.h"

namespace recorder {

namespace {

constexpr int kExpectedFrameRate = 30;
constexpr double kFrameDuration = 1.0 / kExpectedFrameRate;
constexpr std::int64_t kMinimumBitRate = 6'000'000;
// Small: the check only needs one picture to decode.
constexpr int kReadCheckPixelSize = 64;

void removeFile(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

std::int64_t cameraVideoBitRate(int width, int height) {
    return std::max(std::int64_t(width) * height * 6, kMinimumBitRate);
}

CameraMovieWriter::CameraMovieWriter(platform::MovieWriterFactory& factory,
                                     const platform::MovieReader& reader,
                                     const foundation::Clock& clock)
    : m_factory(factory), m_reader(reader), m_clock(clock) {}

std::expected<void, platform::MovieWriteError> CameraMovieWriter::begin(
    const std::filesystem::path& outputURL, int width, int height) {
    removeFile(outputURL);
    platform::MovieWriterSettings settings;
    settings.file = outputURL;
    settings.width = width;
    settings.height = height;
    settings.videoBitRate = cameraVideoBitRate(width, height);
    settings.expectedFrameRate = kExpectedFrameRate;
    settings.keyFrameInterval = kExpectedFrameRate;
    settings.fragmentSeconds = 2;
    auto writer = m_factory.create(settings);
    if (!writer) return std::unexpected(writer.error());

    std::lock_guard lock(m_mutex);
    if (m_writer) m_writer->cancel();
    reset();
    m_writer = std::move(*writer);
    m_outputURL = outputURL;
    m_pixelWidth = width;
    m_pixelHeight = height;
    return {};
}

void CameraMovieWriter::append(const QImage& frame, double t) {
    std::lock_guard lock(m_mutex);
    if (!m_writer || m_failed || frame.isNull() || !std::isfinite(t)) return;
    if (!m_pauses.accepts(t)) return;
    m_pauses.startAt(t);
    const double m = m_pauses.movieTime(t);
    if (m < 0 || (m_lastAppendedTime && m <= *m_lastAppendedTime)) return;
    if (m_writer->failure()) {
        m_failed = true;
        return;
    }
    if (!m_writer->isReadyForVideo()) return;
    if (!m_writer->appendVideo(frame, m)) {
        m_failed = true;
        return;
    }
    m_lastAppendedTime = m;
}

void CameraMovieWriter::pause() {
    const double now = m_clock.uptime();
    std::lock_guard lock(m_mutex);
    const bool writes = m_writer && !m_failed && m_pauses.startTime() && !m_pauses.isPaused();
    m_pauses.pause(now);
    // What was filmed up to the pause goes to the disk now, not after the resume.
    if (writes) m_writer->flushAtPause(m_pauses.movieTime(now));
}

void CameraMovieWriter::resume() {
    const double now = m_clock.uptime();
    std::lock_guard lock(m_mutex);
    m_pauses.resume(now);
}

std::optional<CameraRecordingResult> CameraMovieWriter::startedSoFar() const {
    std::lock_guard lock(m_mutex);
    return started();
}

std::optional<CameraRecordingResult> CameraMovieWriter::started() const {
    if (!m_writer) return std::nullopt;
    const auto start = m_pauses.startTime();
    if (!start) return std::nullopt;
    return CameraRecordingResult{*start, m_pixelWidth, m_pixelHeight};
}

std::optional<CameraRecordingResult> CameraMovieWriter::finish() {
    std::lock_guard lock(m_mutex);
    if (!m_writer) return std::nullopt;
    const std::filesystem::path file = *m_outputURL;
    const std::optional<CameraRecordingResult> result = started();
    const std::optional<double> end =
        m_lastAppendedTime ? std::optional(*m_lastAppendedTime + kFrameDuration) : std::nullopt;
    const bool completed = m_writer->finish(end).has_value() && !m_failed;
    reset();
    if (!result) {
        removeFile(file);
        return std::nullopt;
    }
    // A movie whose writing failed part way still holds the fragments written before: they
    // are the user's footage, kept as long as they play.
    if (!completed && !isReadable(file)) {
        removeFile(file);
        return std::nullopt;
    }
    return result;
}

void CameraMovieWriter::cancel() {
    std::lock_guard lock(m_mutex);
    if (!m_writer) return;
    m_writer->cancel();
    removeFile(*m_outputURL);
    reset();
}

bool CameraMovieWriter::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_writer != nullptr;
}

bool CameraMovieWriter::isReadable(const std::filesystem::path& file) const {
    return m_reader.firstFrame(file, kReadCheckPixelSize).has_value();
}

void CameraMovieWriter::reset() {
    m_writer.reset();
    m_outputURL.reset();
    m_pauses = {};
    m_lastAppendedTime.reset();
    m_failed = false;
}

}  // namespace recorder
