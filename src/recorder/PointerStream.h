#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recorder/PointerCaptureFile.h"

namespace recorder {

// One event of a cleaned pointer capture: a move, a drag step, a button going down or up.
struct PointerStreamEvent {
    enum class Kind { travel, drag, press, release };

    double time = 0;
    double x = 0;
    double y = 0;
    Kind kind = Kind::travel;
    std::optional<std::int64_t> button;  // present for press and release only
    std::optional<std::string> artworkID;

    bool operator==(const PointerStreamEvent&) const = default;
};

// A pointer capture cleaned for replay, and its travel and presses as one time-ordered list.
// Cleaning drops what can't be used (non-finite numbers, positions well outside the frame,
// broken artwork), clamps what is just outside, removes one-sample spikes and thins samples
// closer than `minimumDistance` pixels and 1/120 s. A capture already marked sanitised is
// trusted as it is and only ordered. A pure function of its inputs.
struct PointerStream {
    PointerCaptureFile sanitizedCapture;
    std::vector<PointerStreamEvent> samples;
    std::vector<PointerArtwork> artwork;

    // `referenceWidth` and `referenceHeight` measure the frame in the units `minimumDistance`
    // is given in (points while recording, pixels on replay); a size that isn't positive
    // counts as 1000. Every caller passes a minimum distance of 1 and an interval of 0.25 s.
    static PointerStream make(const PointerCaptureFile& capture, double referenceWidth,
                              double referenceHeight, double minimumDistance = 1.0,
                              double maximumInterval = 0.25);
    // As make(), for replay: a capture already clean is not copied into sanitizedCapture,
    // which is then left empty.
    static PointerStream forReplay(const PointerCaptureFile& capture, double referenceWidth,
                                   double referenceHeight, double minimumDistance = 1.0,
                                   double maximumInterval = 0.25);
};

}  // namespace recorder
