#include "studio/document/RecordingClipSegment.h"

#include <algorithm>

namespace studio {

namespace json = foundation::json;

RecordingClipSegment RecordingClipSegment::make(double sourceStart, double sourceEnd, double speed) {
    return RecordingClipSegment{foundation::Uuid::make(), sourceStart, sourceEnd, speed, std::nullopt};
}

double RecordingClipSegment::editorLength() const {
    return std::max(0.0, sourceEnd - sourceStart) / std::max(speed, 0.25);
}

void RecordingClipSegment::encode(json::ObjectWriter& out) const {
    out.set("id", id);
    out.set("sourceStart", sourceStart);
    out.set("sourceEnd", sourceEnd);
    out.set("speed", speed);
    out.setIfPresent("transitionOut", transitionOut);
}

std::expected<RecordingClipSegment, json::DecodeError> RecordingClipSegment::decode(
    const json::ObjectReader& in) {
    RecordingClipSegment segment;
    segment.id = in.optional<foundation::Uuid>("id").value_or(foundation::Uuid::make());
    const auto start = in.optional<double>("sourceStart");
    segment.sourceStart = start ? *start : in.required<double>("start");
    const auto end = in.optional<double>("sourceEnd");
    segment.sourceEnd = end ? *end : in.required<double>("end");
    segment.speed = in.value<double>("speed", 1.0);
    segment.transitionOut = in.optional<RecordingClipTransition>("transitionOut");
    return in.finish(segment);
}

}  // namespace studio
