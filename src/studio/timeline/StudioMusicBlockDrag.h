#pragma once

#include <optional>

namespace studio {

// Where the music plays on the editor timeline (editor seconds) and in the song, as it was at the
// first change of a drag of the music block.
struct StudioMusicDragBase {
    double start = 0;
    double end = 0;
    double songStart = 0;   // seconds into the song where playback begins
    bool hadEnd = false;    // an explicit end was set
};

// The music's new start when its block is moved by `delta` seconds: inside 0 … duration − its
// length (0 when it is longer than the video).
double movedMusicStart(const StudioMusicDragBase& base, double delta, double duration);

// The leading end trimmed by `delta` seconds: the new start (at least 0.5 s before the end) and how
// far the song moves with it. None when the song would have to begin before its own start.
struct StudioMusicStartTrim {
    double start = 0;
    double shift = 0;
};
std::optional<StudioMusicStartTrim> trimmedMusicStart(const StudioMusicDragBase& base, double delta);

// The trailing end trimmed by `delta` seconds: at least 0.5 s after the start, and never past the
// end of the song (played from its start point) nor the end of the video.
double trimmedMusicEnd(const StudioMusicDragBase& base, double delta, double songLength, double duration);

// The share of the block's width at each end over which a fading block fades: 40 points, at most
// a fifth of the block.
double musicFadeShare(double width);

}  // namespace studio
