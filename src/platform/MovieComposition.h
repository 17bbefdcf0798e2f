#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// Times of a composition: whole ticks of 1/600 s, fine enough for the frame rates of 24, 25,
// 30, 50 and 60 and the speeds of an edit.
inline constexpr std::int64_t kCompositionTimescale = 600;

// Seconds to ticks, rounded to the nearest; a non-finite time counts as 0.
inline std::int64_t compositionTicks(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    return std::llround(seconds * static_cast<double>(kCompositionTimescale));
}

inline double compositionSeconds(std::int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kCompositionTimescale);
}

enum class MovieTrackKind { video, audio };

// One track of a movie file as a composition takes it in.
struct MovieAssetTrack {
    std::filesystem::path file;
    int stream = 0;   // the stream's index in the file
    int trackID = 0;  // the file's own track identifier
    MovieTrackKind kind = MovieTrackKind::video;
    // Where the track's media lies in the file's time, in ticks.
    std::int64_t start = 0;
    std::int64_t duration = 0;
    int quarterTurns = 0;  // clockwise quarter turns that show a video track upright
    int channelCount = 0;  // of an audio track; 0 when unknown

    bool operator==(const MovieAssetTrack&) const = default;
};

// A movie file with its video and audio tracks, in the file's order.
struct MovieAsset {
    std::filesystem::path file;
    std::vector<MovieAssetTrack> tracks;

    bool operator==(const MovieAsset&) const = default;
};

// A stretch of a source track laid on the output: source ticks sourceStart ... + sourceDuration
// play at outputStart over outputDuration (a different length plays them faster or slower,
// the sound keeping its pitch).
struct MovieCompositionEdit {
    std::int64_t sourceStart = 0;
    std::int64_t sourceDuration = 0;
    std::int64_t outputStart = 0;
    std::int64_t outputDuration = 0;

    bool operator==(const MovieCompositionEdit&) const = default;
};

// One output track: edits of one source track, in output order, not overlapping. The audio mix
// finds the music track and the effects track by their identifiers.
struct MovieCompositionTrack {
    static constexpr int musicTrackID = 9000;
    static constexpr int effectsTrackID = 9001;

    int trackID = 0;
    MovieAssetTrack source;
    int quarterTurns = 0;  // the rotation the output shows, copied from the source or 0
    std::vector<MovieCompositionEdit> edits;

    bool operator==(const MovieCompositionTrack&) const = default;

    // The source time (seconds of the track's file) that plays at an output time, or none where
    // the track is silent or empty. An edit holds its start and not its end, except the last
    // edit, which holds its end too; a non-finite time counts as 0.
    std::optional<double> sourceSeconds(double outputSeconds) const {
        const double t = std::isfinite(outputSeconds) ? outputSeconds : 0.0;
        for (std::size_t i = 0; i < edits.size(); ++i) {
            const MovieCompositionEdit& edit = edits[i];
            const double start = compositionSeconds(edit.outputStart);
            const double end = compositionSeconds(edit.outputStart + edit.outputDuration);
            const bool last = i + 1 == edits.size();
            if (t < start || t > end || (t == end && !last) || edit.outputDuration <= 0) continue;
            const double progress = (t - start) / (end - start);
            return compositionSeconds(edit.sourceStart) + progress * compositionSeconds(edit.sourceDuration);
        }
        return std::nullopt;
    }
};

// A playable edit of one or more movie files, as plain data: what a composition reader plays
// and the exporters read, in output time.
struct MovieComposition {
    std::vector<MovieCompositionTrack> tracks;

    bool operator==(const MovieComposition&) const = default;

    // The end of the last edit of any track, in ticks.
    std::int64_t duration() const {
        std::int64_t end = 0;
        for (const auto& track : tracks) {
            for (const auto& edit : track.edits) end = std::max(end, edit.outputStart + edit.outputDuration);
        }
        return end;
    }
};

}  // namespace platform
