#pragma once

#include <memory>
#include <optional>

#include <QImage>

#include "platform/PersonCutout.h"

namespace platform {
class ImageAnalysis;
}

namespace recorder {

using CameraCutoutRadii = platform::PersonCutoutRadii;
inline CameraCutoutRadii cameraCutoutRadii(double shorterSide) { return platform::personCutoutRadii(shorterSide); }

// Separates the person in a camera picture from the background (see platform::PersonCutout):
// the camera bubble's and the Studio's cut-out and background blur. The filters come from the
// faces module, loaded on the first cut-out; without it every operation gives none.
class CameraCutout {
public:
    // `analysis` outlives the instance. With `smoothsOverTime`, each mask is blended 7:3 with
    // the previous frame's raw mask when both have the same size.
    explicit CameraCutout(platform::ImageAnalysis& analysis, bool smoothsOverTime = false);
    ~CameraCutout();
    CameraCutout(const CameraCutout&) = delete;
    CameraCutout& operator=(const CameraCutout&) = delete;

    [[nodiscard]] std::optional<QImage> refinedPersonMask(const QImage& image, bool highQuality);
    [[nodiscard]] std::optional<QImage> cutoutImage(const QImage& image, const QImage& mask);
    [[nodiscard]] std::optional<QImage> cutoutImage(const QImage& frame, bool highQuality);
    [[nodiscard]] std::optional<QImage> backgroundBlurImage(const QImage& frame, bool highQuality,
                                                            double blurFraction);

private:
    std::unique_ptr<platform::PersonCutout> m_filters;  // null without the faces module
};

// Whether a person mask (Grayscale8, 255 for a person) shows anyone: at least 1 % of it more
// person than not. The segmentation answers every picture; one with no one in it gets a mask
// of next to nothing, and its cut-out is clear.
[[nodiscard]] bool maskShowsPerson(const QImage& mask);

}  // namespace recorder
