#pragma once

#include <optional>
#include <span>

#include "studio/document/RecordingClipTimeline.h"
#include "studio/timeline/StudioTimelineScale.h"

namespace studio {

// Where the rounded block of a zoom or a camera moment sits on its lane, in content points.
struct StudioLaneBlockFrame {
    static constexpr double kMinimumWidth = 24;
    static constexpr double kHeight = 32;
    static constexpr double kTop = 4;  // below the lane's top edge
    static constexpr double kCornerRadius = 10;

    double x = 0;
    double width = 0;

    // At least 24 points wide but never wider than the content, and pushed inside it: a block
    // at the end of the timeline moves left until its trailing edge meets the content's end.
    // None when the timeline has no length or no width.
    static std::optional<StudioLaneBlockFrame> place(const StudioTimelineScale& scale, double editorStart,
                                                     double editorEnd);
    // The width of a trim handle: a fifth-ish of the block, at most 12 points.
    [[nodiscard]] double handleWidth() const;
    bool operator==(const StudioLaneBlockFrame&) const = default;
};

// Which part of a block a press landed on: a press on a handle trims that end, elsewhere it
// moves the block.
enum class StudioLaneBlockPart { body, startHandle, endHandle };

// A lane item (a zoom or a camera moment) as it was at the first change of a drag: its source
// span and where it showed on the editor timeline.
struct StudioLaneItemOrigin {
    TimeRange source;
    double editorStart = 0;
    double editorEnd = 0;
};

// The source span of an item dragged by `delta` editor seconds: its editor start moves (kept
// inside 0 … duration − its editor length), is carried to source time through the clip timeline
// (0 where it maps to nothing) and keeps the item's source length within the recording.
TimeRange movedLaneItem(const StudioLaneItemOrigin& origin, double delta, double duration, double sourceDuration,
                        const RecordingClipTimeline& clips);

// The source span of an item whose start or end handle was dragged by `delta` editor seconds:
// the dragged end follows the pointer in source time and stops `shortest` seconds from the other
// end, inside the recording.
TimeRange trimmedLaneItem(const StudioLaneItemOrigin& origin, StudioLaneBlockPart handle, double delta,
                          double shortest, double sourceDuration, const RecordingClipTimeline& clips);

// The span drawn across an empty stretch of the zoom lane, from the press at `anchor` to the
// pointer at `time` (editor seconds), fitted into the gap around the anchor that the existing
// zooms leave (`blocks`, editor spans of every zoom on the lane).
TimeRange fittedZoomSpan(double anchor, double time, std::span<const TimeRange> blocks, double duration);

}  // namespace studio
