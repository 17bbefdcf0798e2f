#pragma once

#include <optional>

#include <QImage>

namespace platform {

// How much work a person mask may take: `balanced` for live frames, `accurate` where a frame
// is rendered once (exports, stills).
enum class PersonSegmentationQuality { balanced, accurate };

// Separates people from the background of a picture, for the camera's cut-out and background
// blur looks.
class ImageAnalysis {
public:
    virtual ~ImageAnalysis() = default;

    // How sure the analysis is that each pixel shows a person: a Grayscale8 picture, 255 for a
    // person, at the analysis's own resolution (not the picture's) and covering the whole
    // picture, stretched. None when the picture is null or no mask could be made (no model).
    // Blocks for a few milliseconds: for worker threads and tests. Thread-safe.
    [[nodiscard]] virtual std::optional<QImage> personMask(const QImage& image,
                                                           PersonSegmentationQuality quality) = 0;
};

}  // namespace platform
