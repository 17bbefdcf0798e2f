#include "platform/fake/FakeMovieReader.h"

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

}  // namespace platform
