#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QRectF>

namespace platform {

// How much work a person mask may take: `balanced` for live frames, `accurate` where a frame
// is rendered once (exports, stills).
enum class PersonSegmentationQuality { balanced, accurate };

// A part of a picture that draws the eye, in unit coordinates of the picture (origin top-left,
// y down), with how strongly it stands out (0…1).
struct SalientRegion {
    QRectF box;
    double confidence = 0;
};

// Where a picture draws the eye: object-like regions, the area attention goes to, and the
// rectangles framed on every side (windows, dialogs, panels and cards of a screenshot), the
// most completely framed first.
struct PictureSaliency {
    std::vector<SalientRegion> objects;
    std::vector<SalientRegion> attention;
    std::vector<SalientRegion> frames;
};

// Separates people from the background of a picture, for the camera's cut-out and background
// blur looks, and finds what in a picture draws the eye.
class ImageAnalysis {
public:
    virtual ~ImageAnalysis() = default;

    // How sure the analysis is that each pixel shows a person: a Grayscale8 picture, 255 for a
    // person, at the analysis's own resolution (not the picture's) and covering the whole
    // picture, stretched. None when the picture is null or no mask could be made (no model).
    // Blocks for a few milliseconds: for worker threads and tests. Thread-safe.
    [[nodiscard]] virtual std::optional<QImage> personMask(const QImage& image,
                                                           PersonSegmentationQuality quality) = 0;

    // Where `image` draws the eye; empty for a null picture or an analysis that can't tell.
    // Blocks: for worker threads and tests. Thread-safe.
    [[nodiscard]] virtual PictureSaliency saliency(const QImage& image) {
        (void)image;
        return {};
    }
};

}  // namespace platform
