#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/ImageAnalysis.h"

namespace platform {

// Person masks from a segmentation network run on OpenCV's dnn module on the CPU. Both quality
// levels use the one network; its input is the picture stretched to the network's size.
// The network is read on first use and kept; one inference runs at a time.
class OpenCvImageAnalysis final : public ImageAnalysis {
public:
    // The network compiled into the program.
    OpenCvImageAnalysis();
    // Another ONNX graph of the same shape (tests hand in broken ones). An empty or unreadable
    // graph gives no masks.
    explicit OpenCvImageAnalysis(std::span<const unsigned char> onnx);
    ~OpenCvImageAnalysis() override;
    OpenCvImageAnalysis(const OpenCvImageAnalysis&) = delete;
    OpenCvImageAnalysis& operator=(const OpenCvImageAnalysis&) = delete;

    // The network's input and output size.
    static constexpr int kMaskWidth = 256;
    static constexpr int kMaskHeight = 144;

    [[nodiscard]] std::optional<QImage> personMask(const QImage& image,
                                                   PersonSegmentationQuality quality) override;

    // Spectral residual saliency: attention is the box of the map's bright part, objects the
    // map's separate bright regions, each as confident as its mean brightness.
    [[nodiscard]] PictureSaliency saliency(const QImage& image) override;

    // The network's raw answer for an input already in its layout (1 × 3 × 144 × 256 floats,
    // RGB from 0 to 1): 144 × 256 probabilities, none without a network. For tests that hold
    // the network to the original model.
    [[nodiscard]] std::optional<std::vector<float>> runNetwork(std::span<const float> input);

private:
    struct Network;
    bool loadLocked();  // m_mutex held

    std::vector<unsigned char> m_onnx;
    std::mutex m_mutex;
    std::unique_ptr<Network> m_network;  // guarded by m_mutex; made on first use
    bool m_loadFailed = false;           // guarded by m_mutex
};

}  // namespace platform
