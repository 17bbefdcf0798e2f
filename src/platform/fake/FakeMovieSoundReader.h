#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/MovieSoundReader.h"

namespace platform {

// A MovieSoundReader over scripted sound: each path hands out its samples in runs of 1,000
// frames, or fails as scripted; an unscripted path is NotFound. Any thread.
class FakeMovieSoundReader final : public MovieSoundReader {
public:
    void setSound(const std::filesystem::path& file, std::vector<float> samples);
    void setError(const std::filesystem::path& file, MovieError error);
    [[nodiscard]] int readCount() const;
    // The tracks the last read asked for.
    [[nodiscard]] std::optional<Tracks> lastTracks() const;

    [[nodiscard]] std::expected<void, MovieError> readMixedSound(
        const std::filesystem::path& file, int sampleRate, int channels,
        const Consumer& consume, Tracks tracks) const override;
    using MovieSoundReader::readMixedSound;

private:
    mutable std::mutex m_mutex;
    std::map<std::filesystem::path, std::expected<std::vector<float>, MovieError>> m_sounds;  // guarded by m_mutex
    mutable int m_reads = 0;  // guarded by m_mutex
    mutable std::optional<Tracks> m_lastTracks;  // guarded by m_mutex
};

}  // namespace platform
