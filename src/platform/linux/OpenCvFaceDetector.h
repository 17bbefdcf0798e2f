#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/FaceDetector.h"

namespace platform {

// Faces with OpenCV's frontal-face Haar cascade, as the distribution ships it (opencv-data).
// The cascade is loaded on first use and kept; one detection runs at a time (the classifier
// keeps working state between calls).
class OpenCvFaceDetector final : public FaceDetector {
public:
    // The cascade shipped with the distribution's OpenCV data.
    static std::filesystem::path defaultCascadePath();

    explicit OpenCvFaceDetector(std::filesystem::path cascadePath = defaultCascadePath());
    ~OpenCvFaceDetector() override;
    OpenCvFaceDetector(const OpenCvFaceDetector&) = delete;
    OpenCvFaceDetector& operator=(const OpenCvFaceDetector&) = delete;

    [[nodiscard]] std::vector<QRectF> detectFaces(
        const QImage& image, const foundation::CancellationToken& cancellation) override;

private:
    struct Cascade;

    std::filesystem::path m_cascadePath;
    std::mutex m_mutex;
    std::unique_ptr<Cascade> m_cascade;  // guarded by m_mutex; made on first use
    bool m_loadFailed = false;           // guarded by m_mutex
};

}  // namespace platform
