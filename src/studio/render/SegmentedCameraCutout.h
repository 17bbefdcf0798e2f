#pragma once

#include "recorder/CameraCutout.h"
#include "studio/render/StudioCameraBubble.h"

namespace platform {
class ImageAnalysis;
}

namespace studio::render {

// The renderer's camera cut-out from the person segmentation: each user (an export, the
// preview canvas) holds its own. Background blur always asks for the balanced mask; the
// free-standing person asks for the accurate one where `personQuality` says so (exports).
// Thread-safe.
class SegmentedCameraCutout final : public StudioCameraCutout {
public:
    enum class PersonQuality { balanced, accurate };

    // `analysis` outlives the instance.
    SegmentedCameraCutout(platform::ImageAnalysis& analysis, PersonQuality personQuality);

    std::optional<QImage> backgroundBlurImage(const QImage& camera, double blurFraction) override;
    std::optional<QImage> personCutout(const QImage& camera) override;

private:
    recorder::CameraCutout m_cutout;
    const PersonQuality m_personQuality;
};

}  // namespace studio::render
