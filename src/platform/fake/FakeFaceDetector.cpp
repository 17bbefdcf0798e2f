#include "platform/fake/FakeFaceDetector.h"

#include <utility>

#include "foundation/BackgroundTask.h"

namespace platform {

void FakeFaceDetector::setFaces(std::vector<QRectF> faces) {
    std::scoped_lock lock(m_mutex);
    m_faces = std::move(faces);
}

int FakeFaceDetector::callCount() const {
    std::scoped_lock lock(m_mutex);
    return m_calls;
}

std::vector<QRectF> FakeFaceDetector::detectFaces(const QImage& image,
                                                  const foundation::CancellationToken& cancellation) {
    std::scoped_lock lock(m_mutex);
    ++m_calls;
    if (image.isNull() || cancellation.isCancelled()) return {};
    std::vector<QRectF> inside;
    for (const QRectF& face : m_faces) {
        if (QRectF(image.rect()).contains(face)) inside.push_back(face);
    }
    return inside;
}

}  // namespace platform
