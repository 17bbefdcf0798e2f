#include "platform/fake/FakeMovieWriter.h"

namespace platform {

std::expected<void, MovieWriteError> FakeMovieWriter::takeFailure()
{
    if (!m_failure && m_log->failNextAppendWith) {
        m_failure = m_log->failNextAppendWith;
        m_log->failNextAppendWith.reset();
    }
    if (m_failure) return std::unexpected(*m_failure);
    return {};
}

std::expected<void, MovieWriteError> FakeMovieWriter::appendVideo(const QImage& frame, double time)
{
    if (auto failed = takeFailure(); !failed) return failed;
    m_log->video.push_back({frame, time});
    return {};
}

std::expected<void, MovieWriteError> FakeMovieWriter::appendAudio(int track,
                                                                  std::span<const float> samples,
                                                                  double time)
{
    if (auto failed = takeFailure(); !failed) return failed;
    m_log->audio.push_back({track, {samples.begin(), samples.end()}, time});
    return {};
}

std::expected<void, MovieWriteError> FakeMovieWriter::finish(std::optional<double> endTime)
{
    m_log->finished = true;
    m_log->endTime = endTime;
    if (!m_failure && m_log->failFinishWith) m_failure = m_log->failFinishWith;
    if (m_failure) return std::unexpected(*m_failure);
    return {};
}

std::expected<std::unique_ptr<MovieWriter>, MovieWriteError> FakeMovieWriterFactory::create(
    const MovieWriterSettings& settings)
{
    if (failCreateWith) return std::unexpected(*failCreateWith);
    auto log = std::make_shared<FakeMovieWriter::Log>();
    log->settings = settings;
    logs.push_back(log);
    if (makeWriter) return makeWriter(settings);
    return std::make_unique<FakeMovieWriter>(std::move(log));
}

}  // namespace platform
