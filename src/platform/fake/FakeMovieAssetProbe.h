#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/MovieAssetProbe.h"

namespace platform {

// Facts a test sets per file; any other file is NotFound. Counts its calls. Any thread.
class FakeMovieAssetProbe final : public MovieAssetProbe {
public:
    [[nodiscard]] std::expected<MovieAssetFacts, MovieError> probeAsset(
        const std::filesystem::path& file) const override {
        const std::lock_guard lock(m_mutex);
        ++m_calls;
        const auto found = m_facts.find(file.string());
        if (found == m_facts.end()) return std::unexpected(MovieError::NotFound);
        return found->second;
    }

    void setFacts(const std::filesystem::path& file, std::expected<MovieAssetFacts, MovieError> facts) {
        const std::lock_guard lock(m_mutex);
        m_facts.insert_or_assign(file.string(), std::move(facts));
    }
    // A movie of `seconds` with a video track of the given size and one sound track per entry
    // of `audioChannels`.
    static MovieAssetFacts movie(const std::filesystem::path& file, double seconds, int width, int height,
                                 std::vector<int> audioChannels) {
        MovieAssetFacts facts;
        facts.asset.file = file;
        facts.duration = seconds;
        facts.naturalWidth = width;
        facts.naturalHeight = height;
        int stream = 0;
        if (width > 0 && height > 0) {
            facts.asset.tracks.push_back({file, stream, stream + 1, MovieTrackKind::video, 0, compositionTicks(seconds), 0});
            facts.channels.push_back(0);
            ++stream;
        }
        for (int count : audioChannels) {
            facts.asset.tracks.push_back({file, stream, stream + 1, MovieTrackKind::audio, 0, compositionTicks(seconds), 0});
            facts.channels.push_back(count);
            ++stream;
        }
        return facts;
    }
    [[nodiscard]] int calls() const {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::expected<MovieAssetFacts, MovieError>> m_facts;  // guarded by m_mutex
    mutable int m_calls = 0;                                                     // guarded by m_mutex
};

}  // namespace platform
