#pragma once

#include <QRectF>
#include <cstdint>

namespace recorder {

// How screen points land in a recorded movie: the recorded region in global desktop points
// (y down) and the movie's frame size in pixels. Made with the capture target, read by the
// pointer recorder.
struct RecordingInputMapping {
    QRectF captureRect;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;

    bool operator==(const RecordingInputMapping&) const = default;
};

}  // namespace recorder
