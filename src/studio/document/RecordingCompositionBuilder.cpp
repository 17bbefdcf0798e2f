#include "studio/document/RecordingCompositionBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace studio::RecordingCompositionBuilder {

namespace {

using platform::compositionTicks;
using platform::MovieAssetTrack;
using platform::MovieComposition;
using platform::MovieCompositionEdit;
using platform::MovieCompositionTrack;

constexpr double kUnscaled = 0.000001;

// Track identifiers of one composition: a preferred one when it is free, else the lowest free.
class TrackIDs {
public:
    std::optional<int> take(int preferred) {
        if (preferred <= 0 || !m_used.insert(preferred).second) return std::nullopt;
        return preferred;
    }
    int takeAny() {
        int id = 1;
        while (m_used.contains(id)) ++id;
        m_used.insert(id);
        return id;
    }

private:
    std::set<int> m_used;
};

// Where a segment's source range lands: source ticks start ... start + length play from
// `cursor` over `scaled` ticks.
struct Placement {
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int64_t cursor = 0;
    std::int64_t scaled = 0;

    std::int64_t output(std::int64_t sourceTicks) const {
        if (length <= 0) return cursor;
        const double ratio = static_cast<double>(scaled) / static_cast<double>(length);
        return cursor + std::llround(static_cast<double>(sourceTicks - start) * ratio);
    }
};

Placement place(const RecordingClipSegment& segment, std::int64_t cursor) {
    const double length = std::max(0.0, segment.sourceEnd - segment.sourceStart);
    Placement placement{compositionTicks(segment.sourceStart), compositionTicks(length), cursor, 0};
    placement.scaled = std::abs(segment.speed - 1) > kUnscaled
                           ? compositionTicks(length / std::max(segment.speed, RecordingClipTimeline::minimumSpeed))
                           : placement.length;
    return placement;
}

// Lays the part of the placement's source range that the track holds.
void lay(MovieCompositionTrack& track, const Placement& placement) {
    const std::int64_t lower = std::max(placement.start, track.source.start);
    const std::int64_t upper =
        std::min(placement.start + placement.length, track.source.start + track.source.duration);
    if (upper <= lower) return;
    const std::int64_t outputStart = placement.output(lower);
    track.edits.push_back(MovieCompositionEdit{lower, upper - lower, outputStart,
                                               placement.output(upper) - outputStart});
}

}  // namespace

std::string_view describe(BuildError error) {
    switch (error) {
    case BuildError::noVideoTrack:
        return "The recording has no video track.";
    }
    return {};
}

Playable build(const platform::MovieAsset& asset, const RecordingClipTimeline& timeline,
               const std::optional<Music>& music, const std::optional<MovieAssetTrack>& effectsTrack,
               double sourceDuration) {
    const RecordingClipTimeline clips = timeline.sanitized(sourceDuration);
    if (!music && !effectsTrack && clips.isIdentity(sourceDuration)) return asset;

    MovieComposition composition;
    TrackIDs ids;
    for (const MovieAssetTrack& source : asset.tracks) {
        const int id = ids.take(source.trackID).value_or(0);
        composition.tracks.push_back(
            MovieCompositionTrack{id != 0 ? id : ids.takeAny(), source, source.quarterTurns, {}});
    }
    if (effectsTrack) {
        if (const auto id = ids.take(MovieCompositionTrack::effectsTrackID)) {
            composition.tracks.push_back(MovieCompositionTrack{*id, *effectsTrack, 0, {}});
        }
    }

    std::int64_t cursor = 0;
    for (const RecordingClipSegment& segment : clips.segments) {
        const Placement placement = place(segment, cursor);
        for (MovieCompositionTrack& track : composition.tracks) lay(track, placement);
        cursor += placement.scaled;
    }

    if (music) {
        const double total = platform::compositionSeconds(cursor);
        const double songFrom = std::min(music->songDuration, music->songStart < 0 ? 0.0 : music->songStart);
        const double outputFrom = std::min(total, music->videoStart < 0 ? 0.0 : music->videoStart);
        const double outputTo = std::min(total, music->videoEnd.value_or(total));
        const double length = std::min(music->songDuration - songFrom, outputTo - outputFrom);
        if (length > 0) {
            if (const auto id = ids.take(MovieCompositionTrack::musicTrackID)) {
                const std::int64_t ticks = compositionTicks(length);
                composition.tracks.push_back(MovieCompositionTrack{
                    *id, music->track, 0,
                    {MovieCompositionEdit{compositionTicks(songFrom), ticks, compositionTicks(outputFrom), ticks}}});
            }
        }
    }
    return composition;
}

std::expected<MovieComposition, BuildError> buildWithReplacementAudio(const MovieAssetTrack& videoTrack,
                                                                      const RecordingClipTimeline& timeline,
                                                                      const MovieAssetTrack& replacementTrack,
                                                                      double replacementDuration,
                                                                      double sourceDuration) {
    if (videoTrack.kind != platform::MovieTrackKind::video) return std::unexpected(BuildError::noVideoTrack);
    const RecordingClipTimeline clips = timeline.sanitized(sourceDuration);

    TrackIDs ids;
    MovieComposition composition;
    MovieCompositionTrack video{ids.takeAny(), videoTrack, 0, {}};
    std::int64_t cursor = 0;
    for (const RecordingClipSegment& segment : clips.segments) {
        const Placement placement = place(segment, cursor);
        video.edits.push_back(
            MovieCompositionEdit{placement.start, placement.length, placement.cursor, placement.scaled});
        cursor += placement.scaled;
    }
    composition.tracks.push_back(std::move(video));

    const double total = std::min(platform::compositionSeconds(cursor),
                                  std::isfinite(replacementDuration) ? replacementDuration : 0.0);
    if (total > 0) {
        const std::int64_t ticks = compositionTicks(total);
        composition.tracks.push_back(
            MovieCompositionTrack{ids.takeAny(), replacementTrack, 0, {MovieCompositionEdit{0, ticks, 0, ticks}}});
    }
    return composition;
}

}  // namespace studio::RecordingCompositionBuilder
