#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/engine/AnnoDocument.h"
#include "platform/ImageCodec.h"

namespace annotation {

enum class FlattenErrorKind {
    fileReadCorruptFile,  // the picture can't be read or decoded
    fileWriteUnknown,     // no bitmap, no encoder, or the file couldn't be finished
    progressiveBlurFailed,
    cameraProjectionFailed,
    fileSystem,  // the file system refused the write (`detail` says why)
};

struct FlattenError {
    FlattenErrorKind kind;
    std::string detail;  // the file system's own words for `fileSystem`
    bool operator==(const FlattenError&) const = default;
};
std::string describe(const FlattenError& error);

// The factor on blur and pixelate sizes for a picture bigger than the editor's 2880-pixel
// working copy: longer side / min(2880, longer side), 1 for an empty picture.
double flatteningRedactionScale(QSize pictureSize);

// Whether the mark is a cover (a blur or a pixelation), which works on the picture's own pixels.
bool isCover(const AnnoShape& shape);

// `picture` with the covers among `shapes` (measured in a picture of `markSpace` pixels) drawn
// into its own pixels as a save draws them, at the sizes a save gives them: what no view of
// the picture may show is gone from it. The picture itself when no cover lies on it.
QImage coveredPicture(const QImage& picture, QSizeF markSpace, const std::vector<AnnoShape>& shapes);

// The picture upright, at full resolution (HEIC included, through the codec).
std::expected<QImage, FlattenError> loadFullResolutionImage(const std::filesystem::path& source,
                                                            const platform::ImageCodec& codec);

// The marks to flatten: the shapes and their arrows' bindings, in the picture's pixel space.
using FlattenedMarks = AnnoDocument::Snapshot;

// The picture with its marks, and the whole scene when the look has effects, at the picture's
// full resolution; rendered without writing anything.
std::expected<QImage, FlattenError> renderFlattenedImage(const QImage& picture,
                                                         const FlattenedMarks& marks,
                                                         const AnnotationBackgroundSettings& look);

// Flattens into `destination` as PNG, JPEG (quality 0.85) or HEIC. The file is written beside
// the destination and renamed over it, so a failure leaves an existing file whole. Any thread.
std::expected<void, FlattenError> flattenAnnotatedImage(const std::filesystem::path& source,
                                                        const FlattenedMarks& marks,
                                                        const AnnotationBackgroundSettings& look,
                                                        const std::filesystem::path& destination,
                                                        platform::ImageFormat type,
                                                        const platform::ImageCodec& codec);

// Flattens into a new "Kestrelcapture_Annotated_XXXXXX.png" in the process's private temporary
// folder and answers its path; the caller owns the file. Call off the main thread.
std::expected<std::filesystem::path, FlattenError> flattenAnnotatedImageToTemporaryPNG(
    const std::filesystem::path& source, const FlattenedMarks& marks,
    const AnnotationBackgroundSettings& look, const platform::ImageCodec& codec);

}  // namespace annotation
