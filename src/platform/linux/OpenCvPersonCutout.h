#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include <QImage>

#include "platform/PersonCutout.h"

namespace platform {

// The person cut-out with OpenCV's filters: the analysis's coarse mask is upsampled along the
// picture's edges (a guided filter), pulled in, softened and steepened.
class OpenCvPersonCutout final : public PersonCutout {
public:
    // `analysis` outlives the instance.
    explicit OpenCvPersonCutout(ImageAnalysis& analysis, bool smoothsOverTime = false);
    ~OpenCvPersonCutout() override;
    OpenCvPersonCutout(const OpenCvPersonCutout&) = delete;
    OpenCvPersonCutout& operator=(const OpenCvPersonCutout&) = delete;

    [[nodiscard]] std::optional<QImage> refinedPersonMask(const QImage& image, bool highQuality) override;
    [[nodiscard]] std::optional<QImage> cutoutImage(const QImage& image, const QImage& mask) override;
    [[nodiscard]] std::optional<QImage> cutoutImage(const QImage& frame, bool highQuality) override;
    [[nodiscard]] std::optional<QImage> backgroundBlurImage(const QImage& frame, bool highQuality,
                                                            double blurFraction) override;

private:
    struct Workspace;
    std::optional<QImage> refineLocked(const QImage& picture, const QImage& mask, bool highQuality);  // m_mutex held

    ImageAnalysis& m_analysis;
    const bool m_smoothsOverTime;
    std::mutex m_mutex;
    std::optional<QImage> m_previousMask;    // guarded by m_mutex; the last raw mask, with smoothing only
    std::unique_ptr<Workspace> m_workspace;  // guarded by m_mutex
};

}  // namespace platform
