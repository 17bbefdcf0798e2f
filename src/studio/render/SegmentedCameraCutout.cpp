#include "studio/render/SegmentedCameraCutout.h"

namespace studio::render {

SegmentedCameraCutout::SegmentedCameraCutout(platform::ImageAnalysis& analysis, PersonQuality personQuality)
    : m_cutout(analysis), m_personQuality(personQuality) {}

std::optional<QImage> SegmentedCameraCutout::backgroundBlurImage(const QImage& camera, double blurFraction) {
    return m_cutout.backgroundBlurImage(camera, false, blurFraction);
}

std::optional<QImage> SegmentedCameraCutout::personCutout(const QImage& camera) {
    return m_cutout.cutoutImage(camera, m_personQuality == PersonQuality::accurate);
}

}  // namespace studio::render
