#pragma once

#include <mutex>
#include <vector>

#include "platform/FaceDetector.h"

namespace platform {

// A detector that "finds" the boxes the test placed, those that lie inside the picture, in the
// order placed. Records how many calls it answered. Safe to use from a worker thread.
class FakeFaceDetector final : public FaceDetector {
public:
    void setFaces(std::vector<QRectF> faces);
    [[nodiscard]] int callCount() const;

    [[nodiscard]] std::vector<QRectF> detectFaces(
        const QImage& image, const foundation::CancellationToken& cancellation) override;

private:
    mutable std::mutex m_mutex;
    std::vector<QRectF> m_faces;  // guarded by m_mutex
    int m_calls = 0;              // guarded by m_mutex
};

}  // namespace platform
