// The edit operations of RecordingClipTimeline: split, join, delete, cut and export part.
#include <algorithm>
#include <cmath>

#include "studio/document/RecordingClipTimeline.h"

namespace studio {

namespace {

constexpr double kJoinTolerance = 0.0005;
constexpr double kExportSliver = 0.0001;

}  // namespace

std::optional<RecordingClipTimeline::Edited> RecordingClipTimeline::split(double editorTime) const {
    const auto at = location(editorTime);
    if (!at) return std::nullopt;
    const RecordingClipSegment& segment = segments[at->segmentIndex];
    const double cut = at->sourceTime;
    if (!(cut - segment.sourceStart >= minimumSegmentLength && segment.sourceEnd - cut >= minimumSegmentLength)) {
        return std::nullopt;
    }
    RecordingClipSegment first = segment;
    first.sourceEnd = cut;
    first.transitionOut.reset();
    RecordingClipSegment second = segment;
    second.id = foundation::Uuid::make();
    second.sourceStart = cut;

    Edited result{segments, second.id};
    result.segments[at->segmentIndex] = std::move(first);
    result.segments.insert(result.segments.begin() + static_cast<std::ptrdiff_t>(at->segmentIndex) + 1,
                           std::move(second));
    return result;
}

bool RecordingClipTimeline::areJoinable(std::size_t first, std::size_t second) const {
    if (first >= segments.size() || second >= segments.size()) return false;
    return std::abs(segments[first].sourceEnd - segments[second].sourceStart) < kJoinTolerance;
}

std::optional<RecordingClipTimeline::Edited> RecordingClipTimeline::join(const foundation::Uuid& segmentID) const {
    const auto found = std::find_if(segments.begin(), segments.end(),
                                    [&](const RecordingClipSegment& s) { return s.id == segmentID; });
    if (found == segments.end()) return std::nullopt;
    const auto i = static_cast<std::size_t>(found - segments.begin());
    std::size_t pair = 0;
    if (areJoinable(i, i + 1)) {
        pair = i;
    } else if (i > 0 && areJoinable(i - 1, i)) {
        pair = i - 1;
    } else {
        return std::nullopt;
    }
    RecordingClipSegment merged = segments[pair];
    merged.sourceEnd = segments[pair + 1].sourceEnd;
    merged.speed = segments[i].speed;
    merged.transitionOut = segments[pair + 1].transitionOut;

    Edited result{segments, merged.id};
    result.segments[pair] = std::move(merged);
    result.segments.erase(result.segments.begin() + static_cast<std::ptrdiff_t>(pair) + 1);
    return result;
}

std::optional<std::vector<RecordingClipSegment>> RecordingClipTimeline::deleting(
    const foundation::Uuid& segmentID) const {
    if (segments.size() < 2) return std::nullopt;
    std::vector<RecordingClipSegment> remaining;
    remaining.reserve(segments.size());
    double footage = 0;
    for (const RecordingClipSegment& segment : segments) {
        if (segment.id == segmentID) continue;
        footage += std::max(0.0, segment.sourceEnd - segment.sourceStart);
        remaining.push_back(segment);
    }
    if (remaining.size() == segments.size()) return std::nullopt;
    if (!(footage >= minimumSegmentLength)) return std::nullopt;
    return remaining;
}

std::vector<TimeRange> RecordingClipTimeline::mergedSourceRanges(std::span<const TimeRange> ranges) {
    std::vector<TimeRange> usable;
    for (const TimeRange& range : ranges) {
        if (std::isfinite(range.lower) && std::isfinite(range.upper) && range.lower < range.upper) {
            usable.push_back(range);
        }
    }
    std::stable_sort(usable.begin(), usable.end(),
                     [](const TimeRange& a, const TimeRange& b) { return a.lower < b.lower; });
    std::vector<TimeRange> merged;
    for (const TimeRange& range : usable) {
        if (!merged.empty() && range.lower <= merged.back().upper) {
            merged.back().upper = std::max(merged.back().upper, range.upper);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

std::optional<std::vector<RecordingClipSegment>> RecordingClipTimeline::cutting(
    std::span<const TimeRange> sourceRanges) const {
    const std::vector<TimeRange> ranges = mergedSourceRanges(sourceRanges);
    if (ranges.empty()) return segments;

    std::vector<RecordingClipSegment> result;
    std::vector<TimeRange> pieces;
    for (const RecordingClipSegment& segment : segments) {
        const double s = segment.sourceStart;
        const double e = segment.sourceEnd;
        pieces.clear();
        double cursor = s;
        for (const TimeRange& range : ranges) {
            if (!(range.upper > s && range.lower < e)) continue;
            if (range.lower > cursor) pieces.push_back({cursor, std::min(e, range.lower)});
            if (range.upper >= cursor) cursor = range.upper;
        }
        if (e > cursor) pieces.push_back({cursor, e});

        bool first = true;
        for (const TimeRange& piece : pieces) {
            if (!(piece.upper - piece.lower >= minimumSegmentLength)) continue;
            RecordingClipSegment kept = segment;
            if (!first) kept.id = foundation::Uuid::make();
            first = false;
            kept.sourceStart = piece.lower;
            kept.sourceEnd = piece.upper;
            if (piece.upper != e) kept.transitionOut.reset();
            result.push_back(std::move(kept));
        }
    }
    if (result.empty()) return std::nullopt;
    return result;
}

std::optional<std::vector<RecordingClipSegment>> RecordingClipTimeline::exportPart(double from, double to) const {
    if (!std::isfinite(from) || !std::isfinite(to)) return std::nullopt;
    std::vector<RecordingClipSegment> kept;
    double head = 0;
    double length = 0;
    for (const RecordingClipSegment& segment : segments) {
        const double editorEnd = head + segment.editorLength();
        const double upper = std::min(editorEnd, to);
        const double lower = from <= head ? head : from;
        if (upper - lower > kExportSliver) {
            const double speed = std::max(segment.speed, minimumSpeed);
            RecordingClipSegment piece = segment;
            piece.sourceStart = std::min(segment.sourceEnd, segment.sourceStart + (lower - head) * speed);
            piece.sourceEnd = std::min(segment.sourceEnd, segment.sourceStart + (upper - head) * speed);
            if (piece.sourceEnd - piece.sourceStart >= minimumSegmentLength) {
                length += piece.editorLength();
                kept.push_back(std::move(piece));
            }
        }
        head = editorEnd;
    }
    if (!(length >= minimumSegmentLength)) return std::nullopt;
    return kept;
}

}  // namespace studio
