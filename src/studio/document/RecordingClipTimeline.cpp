#include "studio/document/RecordingClipTimeline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "studio/document/RecordingEditDocument.h"

namespace studio {

namespace json = foundation::json;

namespace {

constexpr double kTolerance = 0.000001;

double usableDuration(double sourceDuration) {
    return std::isfinite(sourceDuration) && sourceDuration > 0 ? sourceDuration : 0.0;
}

}  // namespace

std::size_t RecordingClipTimeline::Slice::IDHash::operator()(const ID& id) const {
    const std::size_t a = std::hash<std::string>{}(id.segmentID.toString());
    const std::size_t b = std::hash<double>{}(id.sourceStart);
    const std::size_t c = std::hash<double>{}(id.sourceEnd);
    return a ^ (b * 0x9E3779B97F4A7C15ULL) ^ (c + 0x7F4A7C159E3779B9ULL + (a << 6));
}

RecordingClipTimeline RecordingClipTimeline::wholeSource(double sourceDuration) {
    const double duration = usableDuration(sourceDuration);
    if (!(duration > 0)) return {};
    return RecordingClipTimeline{{RecordingClipSegment::make(0, duration)}};
}

RecordingClipTimeline RecordingClipTimeline::ofDocument(const RecordingEditDocument& document, double sourceDuration) {
    if (document.clips && !document.clips->empty()) return RecordingClipTimeline{*document.clips}.sanitized(sourceDuration);
    return fromLegacyTrim(sourceDuration, document.trimStart, document.trimEnd);
}

RecordingClipTimeline RecordingClipTimeline::fromLegacyTrim(double sourceDuration,
                                                            std::optional<double> trimStart,
                                                            std::optional<double> trimEnd) {
    const double duration = usableDuration(sourceDuration);
    if ((trimStart && std::isnan(*trimStart)) || (trimEnd && std::isnan(*trimEnd))) {
        return wholeSource(duration);
    }
    double start = !trimStart || *trimStart <= 0 ? 0.0 : *trimStart;
    start = std::min(duration, start);
    double end = trimEnd ? *trimEnd : duration;
    if (end <= start) end = start;
    end = std::min(duration, end);
    if (end - start >= minimumSegmentLength) {
        return RecordingClipTimeline{{RecordingClipSegment::make(start, end)}};
    }
    return wholeSource(duration);
}

RecordingClipTimeline RecordingClipTimeline::sanitized(double sourceDuration) const {
    const double duration = usableDuration(sourceDuration);

    std::vector<RecordingClipSegment> kept;
    kept.reserve(segments.size());
    std::set<foundation::Uuid> usedIDs;
    for (const RecordingClipSegment& segment : segments) {
        if (std::isnan(segment.sourceStart) || std::isnan(segment.sourceEnd)) continue;
        double start = segment.sourceStart <= 0 ? 0.0 : segment.sourceStart;
        start = std::min(duration, start);
        double end = segment.sourceEnd <= start ? start : segment.sourceEnd;
        end = std::min(duration, end);
        if (!(end - start >= minimumSegmentLength)) continue;

        RecordingClipSegment made = segment;
        if (!usedIDs.insert(segment.id).second) {
            made.id = foundation::Uuid::make();
            usedIDs.insert(made.id);
        }
        made.sourceStart = start;
        made.sourceEnd = end;
        made.speed = std::isfinite(segment.speed)
                         ? std::clamp(segment.speed, minimumSpeed, maximumSpeed)
                         : 1.0;
        kept.push_back(std::move(made));
    }

    std::stable_sort(kept.begin(), kept.end(),
                     [](const RecordingClipSegment& a, const RecordingClipSegment& b) {
                         if (std::abs(a.sourceStart - b.sourceStart) > kTolerance) {
                             return a.sourceStart < b.sourceStart;
                         }
                         return a.sourceEnd < b.sourceEnd;
                     });

    RecordingClipTimeline result;
    result.segments.reserve(kept.size());
    double cursor = 0;
    for (RecordingClipSegment& segment : kept) {
        if (segment.sourceStart <= cursor) segment.sourceStart = cursor;
        const double length = segment.sourceEnd - segment.sourceStart;
        if (length >= 0 && length >= minimumSegmentLength) {
            cursor = segment.sourceEnd;
            result.segments.push_back(std::move(segment));
        }
    }
    if (result.segments.empty() && duration > 0) return wholeSource(duration);
    return result;
}

double RecordingClipTimeline::duration() const {
    double total = 0;
    for (const RecordingClipSegment& segment : segments) total += segment.editorLength();
    return total;
}

std::optional<RecordingClipTimeline::Location> RecordingClipTimeline::location(double editorTime) const {
    if (segments.empty()) return std::nullopt;
    const double total = duration();
    if (!(total > 0)) return std::nullopt;
    // Before the start (or not a number) is the start; beyond the end, +∞ too, is the end.
    double t = editorTime > 0 ? editorTime : 0.0;
    t = std::min(total, t);

    double head = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const RecordingClipSegment& segment = segments[i];
        const double length = segment.editorLength();
        if (head + length > t || i + 1 == segments.size()) {
            const double sourceLength = segment.sourceEnd - segment.sourceStart;
            const double offset = std::min(length, std::max(0.0, t - head));
            const double sourceTime = sourceLength >= 0
                                          ? segment.sourceStart + std::min(sourceLength, segment.speed * offset)
                                          : segment.sourceStart;
            return Location{i, segment.id, head, offset, sourceTime};
        }
        head += length;
    }
    return std::nullopt;
}

std::optional<double> RecordingClipTimeline::editorTime(double sourceTime) const {
    double head = 0;
    for (const RecordingClipSegment& segment : segments) {
        if (segment.sourceStart - kTolerance <= sourceTime && sourceTime <= segment.sourceEnd + kTolerance) {
            const double sourceLength = std::max(0.0, segment.sourceEnd - segment.sourceStart);
            return head + std::clamp(sourceTime - segment.sourceStart, 0.0, sourceLength) / segment.speed;
        }
        head += segment.editorLength();
    }
    return std::nullopt;
}

std::optional<TimeRange> RecordingClipTimeline::editorRange(const foundation::Uuid& segmentID) const {
    double head = 0;
    for (const RecordingClipSegment& segment : segments) {
        const double length = segment.editorLength();
        if (segment.id == segmentID) return TimeRange{head, head + length};
        head += length;
    }
    return std::nullopt;
}

std::vector<RecordingClipTimeline::Slice> RecordingClipTimeline::slices(double a, double b) const {
    std::vector<Slice> result;
    if (!(b > a)) return result;
    double head = 0;
    for (const RecordingClipSegment& segment : segments) {
        const double lo = a > segment.sourceStart ? a : segment.sourceStart;
        const double hi = b <= segment.sourceEnd ? b : segment.sourceEnd;
        if (hi > lo) {
            result.push_back(Slice{segment.id, lo, hi, head + (lo - segment.sourceStart) / segment.speed,
                                   head + (hi - segment.sourceStart) / segment.speed});
        }
        head += segment.editorLength();
    }
    return result;
}

RecordingClipTimeline::EditorRanges RecordingClipTimeline::editorRanges(
    std::span<const TimeRange> sourceRanges) const {
    EditorRanges result;
    double head = 0;
    for (const RecordingClipSegment& segment : segments) {
        const double speed = std::max(segment.speed, minimumSpeed);
        for (const TimeRange& range : sourceRanges) {
            if (!(range.lower < segment.sourceEnd && range.upper > segment.sourceStart)) continue;
            const double lo = std::max(range.lower, segment.sourceStart);
            const double hi = std::min(range.upper, segment.sourceEnd);
            result.ranges.push_back(TimeRange{head + (lo - segment.sourceStart) / speed,
                                              head + (hi - segment.sourceStart) / speed});
        }
        head += segment.editorLength();
    }
    result.duration = head;
    return result;
}

bool RecordingClipTimeline::isIdentity(double sourceDuration) const {
    if (segments.size() != 1) return false;
    const RecordingClipSegment& only = segments.front();
    return std::abs(only.sourceStart) < kTolerance &&
           std::abs(only.sourceEnd - sourceDuration) < kTolerance && std::abs(only.speed - 1) < kTolerance;
}

void RecordingClipTimeline::encode(json::ObjectWriter& out) const {
    out.set("segments", segments);
}

std::expected<RecordingClipTimeline, json::DecodeError> RecordingClipTimeline::decode(
    const json::ObjectReader& in) {
    RecordingClipTimeline timeline;
    timeline.segments = in.required<std::vector<RecordingClipSegment>>("segments");
    return in.finish(std::move(timeline));
}

}  // namespace studio
