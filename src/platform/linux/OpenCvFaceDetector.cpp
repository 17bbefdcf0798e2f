#include "platform/linux/OpenCvFaceDetector.h"

#include <algorithm>
#include <utility>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "foundation/BackgroundTask.h"
#include "foundation/Log.h"

namespace platform {

namespace {

// The cascade finds faces from about this size up (pixels of the picture it looks at).
constexpr int kSmallestFace = 24;
// Large pictures are looked at reduced to this longer side: faces in screenshots are far
// larger than the smallest the cascade finds, and its time grows with the area.
constexpr int kLongestSide = 1600;

}  // namespace

struct OpenCvFaceDetector::Cascade {
    cv::CascadeClassifier classifier;
};

std::filesystem::path OpenCvFaceDetector::defaultCascadePath() {
    return "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
}

OpenCvFaceDetector::OpenCvFaceDetector(std::filesystem::path cascadePath)
    : m_cascadePath(std::move(cascadePath)) {}

OpenCvFaceDetector::~OpenCvFaceDetector() = default;

std::vector<QRectF> OpenCvFaceDetector::detectFaces(const QImage& image,
                                                    const foundation::CancellationToken& cancellation) {
    if (image.isNull() || cancellation.isCancelled()) return {};
    std::scoped_lock lock(m_mutex);
    if (!m_cascade && !m_loadFailed) {
        auto cascade = std::make_unique<Cascade>();
        try {
            if (cascade->classifier.load(m_cascadePath.string())) m_cascade = std::move(cascade);
        } catch (const cv::Exception&) {
        }
        if (!m_cascade) {
            m_loadFailed = true;
            foundation::log::notice("Face detection: the face cascade couldn't be loaded");
        }
    }
    if (!m_cascade) return {};

    const double scale = std::min(1.0, double(kLongestSide) / std::max(image.width(), image.height()));
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (scale < 1) {
        grey = grey.scaled(std::max(1, qRound(grey.width() * scale)),
                           std::max(1, qRound(grey.height() * scale)), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    }
    // A view of the QImage's rows: the Mat borrows them while `grey` lives.
    const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                       static_cast<size_t>(grey.bytesPerLine()));
    std::vector<cv::Rect> found;
    try {
        cv::Mat equalized;
        cv::equalizeHist(view, equalized);
        if (cancellation.isCancelled()) return {};
        m_cascade->classifier.detectMultiScale(equalized, found, 1.1, 5, 0,
                                               cv::Size(kSmallestFace, kSmallestFace));
    } catch (const cv::Exception&) {
        return {};
    }
    if (cancellation.isCancelled()) return {};
    const double sx = double(image.width()) / grey.width();
    const double sy = double(image.height()) / grey.height();
    std::vector<QRectF> faces;
    faces.reserve(found.size());
    for (const cv::Rect& face : found) {
        faces.emplace_back(face.x * sx, face.y * sy, face.width * sx, face.height * sy);
    }
    return faces;
}

}  // namespace platform
