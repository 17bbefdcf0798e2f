#pragma once

#include <optional>
#include <vector>

#include "platform/MoviePlayer.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingMusicSettings.h"

namespace studio {

// Where the music is heard on the output timeline: from `videoStart` (held to 0 … the
// timeline) to the earliest of the song's end after `songStart`, `videoEnd` and the timeline's
// end; none for 0.05 s or less.
[[nodiscard]] std::optional<TimeRange> musicVideoRange(const RecordingMusicSettings& settings,
                                                       double videoDuration, double musicDuration);

// The music's volume curve over an output timeline of `length` seconds: faded in and out at
// the edges of its window when `fades` is on, and ducked to 30 % under speech with 0.3 s slopes
// when `ducksUnderVoice` is on. The curve is linear between breakpoints.
struct RecordingMusicLevel {
    RecordingMusicSettings settings;
    std::vector<TimeRange> speech;  // output time
    double length = 0;

    bool operator==(const RecordingMusicLevel&) const = default;

    // 0, the length, the window's edges, the fade ends and 0.3 s around every speech range;
    // within 0 … length, ascending, distinct.
    [[nodiscard]] std::vector<double> breakpoints() const;
    // The level at a breakpoint (or any time, as a point value).
    [[nodiscard]] float level(double t) const;
    // The curve as the mixer plays it: one linear ramp between each pair of breakpoints; a
    // single held volume when there are fewer than two.
    [[nodiscard]] std::vector<platform::VolumeRamp> volumeRamps() const;

private:
    struct Window {
        double start = 0;
        double end = 0;
        double fade = 0;
    };
    [[nodiscard]] Window window() const;
};

}  // namespace studio
