#include "platform/fake/FakeMovieSoundReader.h"

#include <algorithm>

namespace platform {

void FakeMovieSoundReader::setSound(const std::filesystem::path& file, std::vector<float> samples)
{
    std::lock_guard lock(m_mutex);
    m_sounds.insert_or_assign(file, std::move(samples));
}

void FakeMovieSoundReader::setError(const std::filesystem::path& file, MovieError error)
{
    std::lock_guard lock(m_mutex);
    m_sounds.insert_or_assign(file, std::unexpected(error));
}

int FakeMovieSoundReader::readCount() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

std::optional<MovieSoundReader::Tracks> FakeMovieSoundReader::lastTracks() const
{
    std::lock_guard lock(m_mutex);
    return m_lastTracks;
}

std::expected<void, MovieError> FakeMovieSoundReader::readMixedSound(
    const std::filesystem::path& file, int, int channels, const Consumer& consume, Tracks tracks) const
{
    std::expected<std::vector<float>, MovieError> sound = std::unexpected(MovieError::NotFound);
    {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        m_lastTracks = tracks;
        if (const auto found = m_sounds.find(file); found != m_sounds.end()) sound = found->second;
    }
    if (!sound) return std::unexpected(sound.error());
    const auto width = std::size_t(std::max(channels, 1));
    const std::size_t frames = sound->size() / width;
    for (std::size_t at = 0; at < frames; at += 1000) {
        const std::size_t run = std::min<std::size_t>(1000, frames - at);
        if (!consume(sound->data() + at * width, int(run))) return std::unexpected(MovieError::Cancelled);
    }
    return {};
}

}  // namespace platform
