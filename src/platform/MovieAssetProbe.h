#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "platform/MovieComposition.h"
#include "platform/MovieReader.h"

namespace platform {

// What an editor needs to know about a movie before it lays it into a composition: its tracks
// as a composition takes them, its length, the video's size and how many channels each sound
// track carries (a mono track is taken for the microphone).
struct MovieAssetFacts {
    MovieAsset asset;
    double duration = 0;  // seconds
    // The first video track's size as shown; 0 x 0 without video.
    int naturalWidth = 0;
    int naturalHeight = 0;
    // One per track of `asset`: the channel count of a sound track (0 when its format could
    // not be read), 0 for a video track.
    std::vector<int> channels;

    bool operator==(const MovieAssetFacts&) const = default;

    [[nodiscard]] const MovieAssetTrack* firstTrack(MovieTrackKind kind) const {
        for (const auto& track : asset.tracks) {
            if (track.kind == kind) return &track;
        }
        return nullptr;
    }
    // The channel count of the track with this file stream; 0 when unknown.
    [[nodiscard]] int channelsOf(const MovieAssetTrack& track) const {
        for (std::size_t i = 0; i < asset.tracks.size() && i < channels.size(); ++i) {
            if (asset.tracks[i].file == track.file && asset.tracks[i].stream == track.stream) return channels[i];
        }
        return 0;
    }
};

// Reads a movie's facts. Reads the file on the calling thread: call it from a SerialQueue.
// NotFound for a missing file; Unreadable for one that is not a movie or has no length.
class MovieAssetProbe {
public:
    virtual ~MovieAssetProbe() = default;
    [[nodiscard]] virtual std::expected<MovieAssetFacts, MovieError> probeAsset(
        const std::filesystem::path& file) const = 0;
};

}  // namespace platform
