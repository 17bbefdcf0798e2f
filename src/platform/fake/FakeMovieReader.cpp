#include "platform/fake/FakeMovieReader.h"

#include <algorithm>

namespace platform {

void FakeMovieReader::setMovie(const std::filesystem::path& file, MovieInfo info)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert_or_assign(file, std::move(info));
}

void FakeMovieReader::setError(const std::filesystem::path& file, MovieError error)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert_or_assign(file, std::unexpected(error));
}

void FakeMovieReader::setFallback(MovieInfo info)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(info);
}

void FakeMovieReader::remove(const std::filesystem::path& file)
{
    std::lock_guard lock(m_mutex);
    m_answers.erase(file);
}

std::vector<std::filesystem::path> FakeMovieReader::probedPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_probed;
}

std::expected<MovieInfo, MovieError> FakeMovieReader::probe(
    const std::filesystem::path& file) const
{
    std::lock_guard lock(m_mutex);
    m_probed.push_back(file);
    const auto found = m_answers.find(file);
    if (found == m_answers.end()) {
        if (m_fallback)
            return *m_fallback;
        return std::unexpected(MovieError::NotFound);
    }
    return found->second;
}

void FakeMovieReader::setFrame(const std::filesystem::path& file, QImage frame)
{
    std::lock_guard lock(m_mutex);
    m_frames.insert_or_assign(file, std::move(frame));
}

std::expected<QImage, MovieError> FakeMovieReader::firstFrame(
    const std::filesystem::path& file, int maxPixelSize, const CancelCheck& isCancelled) const
{
    const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
    std::lock_guard lock(m_mutex);
    if (cancelled())
        return std::unexpected(MovieError::Cancelled);
    const auto found = m_frames.find(file);
    if (found == m_frames.end()) {
        const auto answer = m_answers.find(file);
        if (answer != m_answers.end() && answer->second && !answer->second->hasVideo)
            return std::unexpected(MovieError::NoVideoTrack);
        if (answer != m_answers.end() && !answer->second)
            return std::unexpected(answer->second.error());
        return std::unexpected(MovieError::Unreadable);
    }
    QImage frame = found->second;
    if (maxPixelSize > 0 && std::max(frame.width(), frame.height()) > maxPixelSize)
        frame = frame.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return frame;
}

}  // namespace platform
