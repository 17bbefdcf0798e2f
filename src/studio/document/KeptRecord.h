#pragma once

#include <expected>

#include "foundation/JsonCoding.h"

namespace studio {

// A stored record whose fields another part of the program defines (the zoom editor's cues,
// the annotation layer's marks). The document keeps it exactly as it was read, so a rewrite
// loses nothing; two compare equal when their fields have equal values.
template <typename Tag>
struct KeptRecord {
    foundation::json::Value fields = foundation::json::Value::object();

    bool operator==(const KeptRecord& other) const { return foundation::json::sameContent(fields, other.fields); }
    void encode(foundation::json::ObjectWriter& out) const { out.merge(fields); }
    static std::expected<KeptRecord, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in) {
        return KeptRecord{in.object()};
    }
};

// One zoom on the Studio timeline (12 keys from "id" to "angle").
using ZoomCue = KeptRecord<struct ZoomCueTag>;
// A timed mark over the video (16 keys from "id" to "animation").
using StudioAnnotation = KeptRecord<struct StudioAnnotationTag>;

}  // namespace studio
