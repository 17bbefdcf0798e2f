// A probe for the sound tests of the side panel: the screen movie and rendered effects come
// from the fake probe; a file reading "audio <seconds>" is a stereo sound file of that length.
#pragma once

#include <fstream>
#include <string>

#include "platform/fake/FakeMovieAssetProbe.h"

namespace studio::testing {

class SoundFileProbe final : public platform::MovieAssetProbe {
public:
    explicit SoundFileProbe(const platform::FakeMovieAssetProbe& movies) : m_movies(movies) {}
    std::expected<platform::MovieAssetFacts, platform::MovieError> probeAsset(
        const std::filesystem::path& file) const override {
        if (auto known = m_movies.probeAsset(file)) return known;
        std::ifstream in(file);
        std::string kind;
        double seconds = 0;
        if (!(in >> kind >> seconds) || kind != "audio")
            return std::unexpected(platform::MovieError::Unreadable);
        return platform::FakeMovieAssetProbe::movie(file, seconds, 0, 0, {2});
    }

private:
    const platform::FakeMovieAssetProbe& m_movies;
};

}  // namespace studio::testing
