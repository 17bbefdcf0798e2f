#pragma once

#include <filesystem>
#include <optional>

#include <QRectF>
#include <QSize>

namespace platform {
class ImageCodec;
}

namespace annotation {

// Cuts a rectangle out of a picture file into a new PNG in the private temporary folder.
namespace AnnotationImageCropper {

struct Result {
    std::filesystem::path url;  // the caller owns the file and deletes it
    QSize pixelSize;            // each side at least 1
    // What was really cut, in unit space of the source: the request snapped outward to whole
    // pixels and clipped to the picture.
    QRectF normalizedRect;
};

// `rect` is in unit space of the upright picture ((0, 0, 1, 1) the whole of it); a negative
// side is made positive first. Nothing, and no file left behind, when the picture can't be
// read, the cut holds less than one pixel, or the PNG can't be written.
std::optional<Result> crop(const platform::ImageCodec& codec, const std::filesystem::path& imageURL,
                           const QRectF& rect);

}  // namespace AnnotationImageCropper

}  // namespace annotation
