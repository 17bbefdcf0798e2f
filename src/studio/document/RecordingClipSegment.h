#pragma once

#include <expected>
#include <optional>

#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"
#include "studio/document/RecordingClipTransition.h"

namespace studio {

// One kept stretch of the recording in the cut list: source seconds sourceStart ... sourceEnd
// played at `speed`, with an optional transition into the next segment. Per-clip records
// (looks, camera labels, the selection) refer to a segment by its id.
struct RecordingClipSegment {
    foundation::Uuid id;
    double sourceStart = 0;
    double sourceEnd = 0;
    double speed = 1;
    std::optional<RecordingClipTransition> transitionOut;

    // A segment with a new random id and no transition.
    static RecordingClipSegment make(double sourceStart, double sourceEnd, double speed = 1);

    bool operator==(const RecordingClipSegment&) const = default;

    // Output seconds: the source length over the speed, the speed taken as at least 0.25.
    double editorLength() const;

    // Reads the legacy keys "start" and "end" when the new ones are absent; a missing id gets a
    // new one; a transition that does not read is dropped without failing the segment.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingClipSegment, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace studio
