#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <variant>

#include "platform/MovieComposition.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingMusicSettings.h"

namespace studio {

// Turns a cut list into something to play or export without touching the footage: the kept
// stretches of the screen movie laid end to end at their speeds, in editor time. Transitions
// are not part of it; the renderer and the audio mix apply them. Stateless; any thread.
namespace RecordingCompositionBuilder {

// The background music as the builder lays it: in editor time, never cut or sped up.
struct Music {
    platform::MovieAssetTrack track;
    double songStart = 0;     // where in the song it starts
    double songDuration = 0;  // the song's length
    double videoStart = 0;    // where in the output it starts
    std::optional<double> videoEnd;  // where in the output it must stop; none: the end

    // The song's audio track placed as its settings say.
    static Music placed(const platform::MovieAssetTrack& track, const RecordingMusicSettings& settings,
                        double songDuration) {
        return {track, settings.songStart, songDuration, settings.videoStart.value_or(0.0), settings.videoEnd};
    }
};

// The screen movie as it is (nothing cut, scaled or added), or a composition of it.
using Playable = std::variant<platform::MovieAsset, platform::MovieComposition>;

enum class BuildError { noVideoTrack };
std::string_view describe(BuildError error);

// The effects track is cut and scaled with the footage and gets identifier 9001; the music
// gets 9000. Source tracks keep their identifiers where they are free.
Playable build(const platform::MovieAsset& asset, const RecordingClipTimeline& timeline,
               const std::optional<Music>& music,
               const std::optional<platform::MovieAssetTrack>& effectsTrack, double sourceDuration);

// The kept video alone, with the replacement soundtrack under it from the output's start to
// the earlier of its own end and the output's end.
std::expected<platform::MovieComposition, BuildError> buildWithReplacementAudio(
    const platform::MovieAssetTrack& videoTrack, const RecordingClipTimeline& timeline,
    const platform::MovieAssetTrack& replacementTrack, double replacementDuration,
    double sourceDuration);

}  // namespace RecordingCompositionBuilder

}  // namespace studio
