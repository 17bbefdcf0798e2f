#include "studio/timeline/StudioMusicBlockDrag.h"

#include <algorithm>

namespace studio {

namespace {

constexpr double kShortest = 0.5;
constexpr double kFadePoints = 40;

}  // namespace

double movedMusicStart(const StudioMusicDragBase& base, double delta, double duration) {
    const double length = base.end - base.start;
    return std::min(std::max(0.0, base.start + delta), std::max(0.0, duration - length));
}

std::optional<StudioMusicStartTrim> trimmedMusicStart(const StudioMusicDragBase& base, double delta) {
    const double start = std::min(base.end - kShortest, std::max(0.0, base.start + delta));
    const double shift = start - base.start;
    if (base.songStart + shift < 0) return std::nullopt;
    return StudioMusicStartTrim{start, shift};
}

double trimmedMusicEnd(const StudioMusicDragBase& base, double delta, double songLength, double duration) {
    const double remainder = songLength - base.songStart;
    const double songEnd = remainder >= 0 ? base.start + remainder : base.start;
    const double limit = std::min(songEnd, duration);
    return std::min(limit, std::max(base.start + kShortest, base.end + delta));
}

double musicFadeShare(double width) { return width > 0 ? std::min(kFadePoints / width, 0.2) : 0.2; }

}  // namespace studio
