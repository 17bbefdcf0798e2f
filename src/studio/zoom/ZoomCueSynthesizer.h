#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "recorder/PointerCaptureFile.h"
#include "studio/zoom/ZoomCue.h"

namespace studio::zoom {

// Proposes zooms from a recording's pointer activity: every click and every place the pointer
// came to rest after a clear move is an activity; activities close in time and on screen join
// into spans, and each span long enough becomes one zoom, magnified so the area touched during
// it stays in view. Pure; cue ids are fresh on every call.
struct ZoomCueSynthesizer {
    struct Dwell {
        double start = 0;
        double end = 0;
        Point point;
    };

    // Cues in time order, disjoint; none for a duration that is not a positive number.
    static std::vector<ZoomCue> synthesize(const recorder::PointerCaptureFile& pointer, double duration);

    // Resting places in the sorted travel samples that start before `cutoff`.
    static std::vector<Dwell> dwells(std::span<const recorder::PointerTravelSample> travel, double cutoff);
    // Smallest and largest value; trimmed to the 10th and 90th percentile positions from ten values up.
    static std::optional<std::pair<double, double>> valueRange(std::vector<double> values, bool trimmed);
    static double horizontalSpread(std::span<const Point> spanPoints, std::span<const Point> travelPoints);
    static double verticalSpread(std::span<const Point> spanPoints, std::span<const Point> travelPoints);
};

}  // namespace studio::zoom
