#include "recorder/CameraCutout.h"

namespace recorder {

CameraCutout::CameraCutout(platform::ImageAnalysis& analysis, bool smoothsOverTime)
    : m_filters(platform::makePersonCutout(analysis, smoothsOverTime)) {}

CameraCutout::~CameraCutout() = default;

std::optional<QImage> CameraCutout::refinedPersonMask(const QImage& image, bool highQuality) {
    if (!m_filters) return std::nullopt;
    return m_filters->refinedPersonMask(image, highQuality);
}

std::optional<QImage> CameraCutout::cutoutImage(const QImage& image, const QImage& mask) {
    if (!m_filters) return std::nullopt;
    return m_filters->cutoutImage(image, mask);
}

std::optional<QImage> CameraCutout::cutoutImage(const QImage& frame, bool highQuality) {
    if (!m_filters) return std::nullopt;
    return m_filters->cutoutImage(frame, highQuality);
}

std::optional<QImage> CameraCutout::backgroundBlurImage(const QImage& frame, bool highQuality, double blurFraction) {
    if (!m_filters) return std::nullopt;
    return m_filters->backgroundBlurImage(frame, highQuality, blurFraction);
}

}  // namespace recorder
