#include "studio/timeline/StudioLaneBlockGeometry.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace {

double sourceAt(const RecordingClipTimeline& clips, double editorTime) {
    const auto location = clips.location(editorTime);
    return location ? location->sourceTime : 0.0;
}

}  // namespace

std::optional<StudioLaneBlockFrame> StudioLaneBlockFrame::place(const StudioTimelineScale& scale, double editorStart,
                                                               double editorEnd) {
    const double p = scale.pointsPerSecond();
    if (!(scale.duration > 0) || !(p > 0)) return std::nullopt;
    const double content = scale.contentWidth();
    const double width = std::min(std::max((editorEnd - editorStart) * p, kMinimumWidth), content);
    const double x = scale.x(editorStart);
    return StudioLaneBlockFrame{std::min(std::max(0.0, content - width), std::max(0.0, x)), width};
}

double StudioLaneBlockFrame::handleWidth() const { return std::min(0.22 * width, 12.0); }

TimeRange movedLaneItem(const StudioLaneItemOrigin& origin, double delta, double duration, double sourceDuration,
                        const RecordingClipTimeline& clips) {
    const double length = std::max(0.0, origin.source.upper - origin.source.lower);
    const double editorLength = origin.editorEnd - origin.editorStart;
    const double start = std::min(std::max(0.0, duration - editorLength), std::max(0.0, origin.editorStart + delta));
    const double t = sourceAt(clips, start);
    const double lower = std::min(std::max(0.0, sourceDuration - length), std::max(0.0, t));
    return TimeRange{lower, std::min(lower + length, sourceDuration)};
}

TimeRange trimmedLaneItem(const StudioLaneItemOrigin& origin, StudioLaneBlockPart handle, double delta,
                          double shortest, double sourceDuration, const RecordingClipTimeline& clips) {
    TimeRange span = origin.source;
    if (handle == StudioLaneBlockPart::endHandle) {
        const double t = std::min(sourceAt(clips, origin.editorEnd + delta), sourceDuration);
        span.upper = std::max(origin.source.lower + shortest, t);
    } else if (handle == StudioLaneBlockPart::startHandle) {
        const double t = sourceAt(clips, origin.editorStart + delta);
        span.lower = std::min(origin.source.upper - shortest, std::max(0.0, t));
    }
    return span;
}

TimeRange fittedZoomSpan(double anchor, double time, std::span<const TimeRange> blocks, double duration) {
    double left = 0;
    double right = duration;
    for (const TimeRange& block : blocks) {
        if (block.upper <= anchor) left = std::max(left, block.upper);
        if (block.lower >= anchor) right = std::min(right, block.lower);
    }
    const double lower = std::max(std::min(anchor, time), left);
    return TimeRange{lower, std::max(std::min(right, std::max(anchor, time)), lower)};
}

}  // namespace studio
