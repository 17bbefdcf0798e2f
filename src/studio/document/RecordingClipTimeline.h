#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"
#include "studio/document/RecordingClipSegment.h"
#include "studio/document/RecordingClipTransition.h"

namespace studio {

struct RecordingEditDocument;

// A closed range of seconds.
struct TimeRange {
    double lower = 0;
    double upper = 0;
    bool operator==(const TimeRange&) const = default;
};

// The cut list of an edit: segments played one after another make the output. Two clocks meet
// here: source time (seconds into the recorded movie) and editor time (seconds into the edited
// output). Every timeline that is played, shown, stored or exported is sanitised first; the
// mapping expects that. A plain value: the export renderer calls the queries from concurrent
// frame tasks on copies, and none of location(), editorTime() or transitionWindow() allocates.
struct RecordingClipTimeline {
    // Shortest stretch of source a segment may hold, and what split, cut, trim and export
    // parts may leave.
    static constexpr double minimumSegmentLength = 0.12;
    static constexpr double minimumSpeed = 0.25;
    static constexpr double maximumSpeed = 8;

    // What lies under an editor time.
    struct Location {
        std::size_t segmentIndex = 0;
        foundation::Uuid segmentID;
        double editorStart = 0;
        double offset = 0;  // editor seconds from the segment's start
        double sourceTime = 0;
        bool operator==(const Location&) const = default;
    };

    // A piece of output that shows part of a source range.
    struct Slice {
        struct ID {
            foundation::Uuid segmentID;
            double sourceStart = 0;
            double sourceEnd = 0;
            bool operator==(const ID&) const = default;
        };
        struct IDHash {
            std::size_t operator()(const ID& id) const;
        };

        foundation::Uuid segmentID;
        double sourceStart = 0;
        double sourceEnd = 0;
        double editorStart = 0;
        double editorEnd = 0;

        ID id() const { return ID{segmentID, sourceStart, sourceEnd}; }
        bool operator==(const Slice&) const = default;
    };

    // Source ranges mapped into editor time, with the output duration.
    struct EditorRanges {
        std::vector<TimeRange> ranges;
        double duration = 0;
    };

    std::vector<RecordingClipSegment> segments;

    bool operator==(const RecordingClipTimeline&) const = default;

    // One segment over the whole source; none when the duration is not above 0 or not finite.
    static RecordingClipTimeline wholeSource(double sourceDuration);
    // The timeline of a document that only has a trim pair.
    static RecordingClipTimeline fromLegacyTrim(double sourceDuration, std::optional<double> trimStart,
                                                std::optional<double> trimEnd);
    // The timeline a saved edit plays: its clips made canonical, or its trim pair when it has
    // no clips.
    static RecordingClipTimeline ofDocument(const RecordingEditDocument& document, double sourceDuration);

    // The canonical list: inside 0 ... duration, each at least minimumSegmentLength, speeds in
    // 0.25 ... 8, in source order without overlaps, ids distinct; empty only for a 0 duration.
    RecordingClipTimeline sanitized(double sourceDuration) const;

    // Output duration: the sum of the segments' editor lengths.
    double duration() const;

    // The segment and source time under an editor time, clamped into the timeline (a
    // non-finite time counts as 0); none for an empty timeline.
    std::optional<Location> location(double editorTime) const;
    // None when the source time was cut away.
    std::optional<double> editorTime(double sourceTime) const;
    std::optional<TimeRange> editorRange(const foundation::Uuid& segmentID) const;
    std::vector<Slice> slices(double sourceLower, double sourceUpper) const;
    // Each given range, clipped to each segment it overlaps (segments in order), in editor time.
    EditorRanges editorRanges(std::span<const TimeRange> sourceRanges) const;
    // Playing the timeline is playing the recording as it is.
    bool isIdentity(double sourceDuration) const;

    // Transitions, resolved against their neighbours.
    std::optional<double> effectiveTransitionDuration(std::size_t segmentIndex) const;
    std::vector<RecordingClipTransitionWindow> transitionWindows() const;
    std::optional<RecordingClipTransitionWindow> transitionWindow(double editorTime) const;
    // Two ramps per window, in window order.
    std::vector<RecordingTransitionAudioRamp> transitionAudioRamps() const;

    // Edits of the whole cut list. Each returns a new list (none when the edit is refused) and
    // leaves this one alone; callers sanitise the result before storing it. No edit leaves a
    // piece of footage shorter than minimumSegmentLength.
    struct Edited {
        std::vector<RecordingClipSegment> segments;
        foundation::Uuid segmentID;  // the new second piece of a split, the merged segment of a join
    };
    // The second piece gets a new id and the transition; the cut between the two is plain.
    std::optional<Edited> split(double editorTime) const;
    // The two meet in source time (within 0.0005 s).
    bool areJoinable(std::size_t first, std::size_t second) const;
    // Joins the segment with its successor, else its predecessor; the pair keeps the earlier id,
    // the named segment's speed and the later transition.
    std::optional<Edited> join(const foundation::Uuid& segmentID) const;
    // Never the last clip, nor when less than minimumSegmentLength of footage would remain.
    std::optional<std::vector<RecordingClipSegment>> deleting(const foundation::Uuid& segmentID) const;
    // The list unchanged when no range is usable; none when nothing would remain.
    std::optional<std::vector<RecordingClipSegment>> cutting(
        std::span<const TimeRange> sourceRanges) const;
    // Finite, non-empty ranges, sorted, with overlapping and touching ones merged.
    static std::vector<TimeRange> mergedSourceRanges(std::span<const TimeRange> ranges);
    // The segments that play exactly editor seconds from ... to, keeping their ids.
    std::optional<std::vector<RecordingClipSegment>> exportPart(double from, double to) const;

    // Stored as {"segments": [...]}; reading fails when "segments" is missing.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingClipTimeline, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace studio
