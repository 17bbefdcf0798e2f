#pragma once

#include <memory>
#include <optional>

#include <QImage>

namespace platform {

class ImageAnalysis;

// The sizes of a mask's refinement and of the cut-out's sharpening for a picture whose shorter
// side is `shorterSide` pixels: they grow with the picture and have floors for small ones.
struct PersonCutoutRadii {
    double erosionRadius = 0;  // how far the person's edge is pulled in
    double blurSigma = 0;      // the softness of the edge
    double sharpenRadius = 0;  // the cut-out picture's luminance sharpening
};
PersonCutoutRadii personCutoutRadii(double shorterSide);

// Separates the person in a camera picture from the background with the person masks of an
// `ImageAnalysis`: a soft person mask, the person alone on a clear background, or the picture
// with its background blurred behind a sharp person. Every result is exactly the picture's
// size; pictures come back as ARGB32_Premultiplied. Any failure (no mask from the analysis, an
// empty picture) gives none and leaves the instance usable.
//
// Thread-safe: the person segmentation of every instance in the process runs under one lock
// (the analysis is shared); the filters run outside it, one call of an instance at a time
// (they reuse the instance's working buffers).
class PersonCutout {
public:
    virtual ~PersonCutout() = default;

    // The refined person mask at `image`'s size (Grayscale8, 255 person). `highQuality` asks
    // the analysis for its accurate level and follows the picture's edges more finely.
    [[nodiscard]] virtual std::optional<QImage> refinedPersonMask(const QImage& image, bool highQuality) = 0;
    // `image`'s person, slightly sharpened, on a fully clear background, by `mask` (Grayscale8;
    // another size is stretched to the picture).
    [[nodiscard]] virtual std::optional<QImage> cutoutImage(const QImage& image, const QImage& mask) = 0;
    // The mask and the cut-out of one camera picture.
    [[nodiscard]] virtual std::optional<QImage> cutoutImage(const QImage& frame, bool highQuality) = 0;
    // The camera picture with its background blurred: Gaussian sigma = shorter side ×
    // `blurFraction`, the picture's edge pixels repeated outward.
    [[nodiscard]] virtual std::optional<QImage> backgroundBlurImage(const QImage& frame, bool highQuality,
                                                                    double blurFraction) = 0;
};

// The cut-out of the faces module over `analysis` (which outlives it). With `smoothsOverTime`,
// each mask is blended 7:3 with the previous frame's raw mask when both have the same size.
// Null, with the reason logged, when the module is not installed.
[[nodiscard]] std::unique_ptr<PersonCutout> makePersonCutout(ImageAnalysis& analysis, bool smoothsOverTime);

}  // namespace platform
