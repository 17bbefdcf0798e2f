#pragma once

#include <vector>

#include <QImage>
#include <QRectF>

namespace foundation {
class CancellationToken;
}

namespace platform {

// Finds faces in a picture, for the covers of smart redaction: upright faces seen from the
// front, as people appear in screenshots of video calls and profiles.
class FaceDetector {
public:
    virtual ~FaceDetector() = default;

    // The faces' boxes in pixels of `image`, origin at its top-left corner, in the detector's
    // own order; empty when there is none, the picture is null, the detector could not be
    // loaded, or `cancellation` was cancelled. Blocks (a large picture takes a noticeable
    // time): for worker threads and tests. Thread-safe.
    [[nodiscard]] virtual std::vector<QRectF> detectFaces(
        const QImage& image, const foundation::CancellationToken& cancellation) = 0;
};

}  // namespace platform
