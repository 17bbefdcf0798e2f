#include "platform/linux/OpenCvImageAnalysis.h"

#include <algorithm>
#include <cmath>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/Log.h"
#include "platform/linux/SelfieSegmentationModel.h"

namespace platform {

struct OpenCvImageAnalysis::Network {
    cv::dnn::Net net;
};

OpenCvImageAnalysis::OpenCvImageAnalysis() : OpenCvImageAnalysis(selfieSegmentationModel()) {}

OpenCvImageAnalysis::OpenCvImageAnalysis(std::span<const unsigned char> onnx) : m_onnx(onnx.begin(), onnx.end()) {}

OpenCvImageAnalysis::~OpenCvImageAnalysis() = default;

bool OpenCvImageAnalysis::loadLocked() {
    if (m_network) return true;
    if (m_loadFailed) return false;
    if (!m_onnx.empty()) {
        try {
            auto network = std::make_unique<Network>();
            network->net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(m_onnx.data()), m_onnx.size());
            if (!network->net.empty()) m_network = std::move(network);
        } catch (const cv::Exception&) {
        }
    }
    if (!m_network) {
        m_loadFailed = true;
        foundation::log::notice("Person segmentation: the segmentation network couldn't be read");
    }
    return m_network != nullptr;
}

std::optional<std::vector<float>> OpenCvImageAnalysis::runNetwork(std::span<const float> input) {
    if (input.size() != size_t(3 * kMaskWidth * kMaskHeight)) return std::nullopt;
    std::scoped_lock lock(m_mutex);
    if (!loadLocked()) return std::nullopt;
    const int shape[] = {1, 3, kMaskHeight, kMaskWidth};
    // The Mat borrows the caller's floats for the one call.
    const cv::Mat blob(4, shape, CV_32F, const_cast<float*>(input.data()));
    try {
        m_network->net.setInput(blob);
        const cv::Mat output = m_network->net.forward();
        if (output.total() != size_t(kMaskWidth * kMaskHeight) || output.type() != CV_32F) return std::nullopt;
        const auto* values = output.ptr<float>();
        return std::vector<float>(values, values + output.total());
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::optional<QImage> OpenCvImageAnalysis::personMask(const QImage& image, PersonSegmentationQuality) {
    if (image.isNull()) return std::nullopt;
    // The network sees the picture stretched to its own size, as it was trained; the picture is
    // reduced before anything else touches its pixels.
    const bool fourBytes = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                           image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage bgra = fourBytes ? image : image.convertToFormat(QImage::Format_RGB32);
    if (bgra.isNull()) return std::nullopt;
    const cv::Mat view(bgra.height(), bgra.width(), CV_8UC4, const_cast<uchar*>(bgra.constBits()),
                       static_cast<size_t>(bgra.bytesPerLine()));
    cv::Mat small, rgb;
    try {
        cv::resize(view, small, cv::Size(kMaskWidth, kMaskHeight), 0, 0,
                   view.cols > kMaskWidth ? cv::INTER_AREA : cv::INTER_LINEAR);
        cv::cvtColor(small, rgb, cv::COLOR_BGRA2RGB);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    const cv::Mat blob = cv::dnn::blobFromImage(rgb, 1.0 / 255.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
    const auto probabilities = runNetwork(std::span<const float>(blob.ptr<float>(), blob.total()));
    if (!probabilities) return std::nullopt;

    QImage mask(kMaskWidth, kMaskHeight, QImage::Format_Grayscale8);
    if (mask.isNull()) return std::nullopt;
    for (int y = 0; y < kMaskHeight; ++y) {
        uchar* row = mask.scanLine(y);
        const float* values = probabilities->data() + size_t(y) * kMaskWidth;
        for (int x = 0; x < kMaskWidth; ++x) {
            row[x] = static_cast<uchar>(std::lround(std::clamp(values[x], 0.0f, 1.0f) * 255.0f));
        }
    }
    return mask;
}

}  // namespace platform
