#include "annotation/editor/look/AnnotatedImageFlattening.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/AnnotationSceneLayers.h"
#include "foundation/AtomicFile.h"
#include "foundation/TempFolder.h"
#include "foundation/Uuid.h"
#include "platform/PngEncoder.h"

namespace annotation {

namespace {

constexpr double kWorkingCopyMaxPixelSize = 2880;
constexpr int kJpegQuality = 85;

FlattenError error(FlattenErrorKind kind) { return {kind, {}}; }

FlattenError fromRender(AnnotationRenderError render) {
    switch (render) {
        case AnnotationRenderError::progressiveBlurFailed:
            return error(FlattenErrorKind::progressiveBlurFailed);
        case AnnotationRenderError::cameraProjectionFailed:
            return error(FlattenErrorKind::cameraProjectionFailed);
        case AnnotationRenderError::fileWriteUnknown:
            break;
    }
    return error(FlattenErrorKind::fileWriteUnknown);
}

std::expected<std::string, FlattenError> encodeBytes(const QImage& image,
                                                     platform::ImageFormat type) {
    if (type == platform::ImageFormat::png) {
        auto bytes = platform::encodePng(image, {});
        if (!bytes) return std::unexpected(error(FlattenErrorKind::fileWriteUnknown));
        return std::move(*bytes);
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(platform::opaqueForJpeg(image)))
        return std::unexpected(error(FlattenErrorKind::fileWriteUnknown));
    return data.toStdString();
}

std::expected<void, FlattenError> writeAtomically(const std::filesystem::path& destination,
                                                  const std::string& bytes) {
    const auto written = foundation::writeFileAtomically(destination, bytes);
    if (!written)
        return std::unexpected(
            FlattenError{FlattenErrorKind::fileSystem, written.error().description});
    return {};
}

// HEIC goes through the codec: a PNG in the private temporary folder re-encoded to a file
// beside the destination, then renamed over it.
std::expected<void, FlattenError> writeHeic(const QImage& image,
                                            const std::filesystem::path& destination,
                                            const platform::ImageCodec& codec) {
    const auto folder = foundation::privateTempFolder();
    if (!folder) return std::unexpected(error(FlattenErrorKind::fileWriteUnknown));
    const std::string token = foundation::Uuid::make().toString().substr(0, 8);
    const auto png = *folder / ("flatten-" + token + ".png");
    const auto beside = destination.parent_path() /
                        (".kestrelcapture-save-" + token + destination.extension().string());
    auto bytes = encodeBytes(image, platform::ImageFormat::png);
    std::expected<void, FlattenError> result;
    if (!bytes) {
        result = std::unexpected(bytes.error());
    } else if (auto stored = foundation::writeFileDirectly(png, *bytes); !stored) {
        result = std::unexpected(error(FlattenErrorKind::fileWriteUnknown));
    } else if (!codec.reencode(png, beside, platform::ImageFormat::heic, {0.85})) {
        result = std::unexpected(error(FlattenErrorKind::fileWriteUnknown));
    } else {
        std::error_code code;
        std::filesystem::rename(beside, destination, code);
        if (code)
            result = std::unexpected(FlattenError{FlattenErrorKind::fileSystem, code.message()});
    }
    std::error_code ignored;
    std::filesystem::remove(png, ignored);
    std::filesystem::remove(beside, ignored);
    return result;
}

}  // namespace

std::string describe(const FlattenError& e) {
    switch (e.kind) {
        case FlattenErrorKind::fileReadCorruptFile:
            return "The file couldn’t be opened because it isn’t in the correct format.";
        case FlattenErrorKind::fileWriteUnknown:
            return "The file couldn’t be saved.";
        case FlattenErrorKind::progressiveBlurFailed:
        case FlattenErrorKind::cameraProjectionFailed:
            return std::string(describe(e.kind == FlattenErrorKind::progressiveBlurFailed
                                            ? AnnotationRenderError::progressiveBlurFailed
                                            : AnnotationRenderError::cameraProjectionFailed));
        case FlattenErrorKind::fileSystem:
            return e.detail;
    }
    return {};
}

double flatteningRedactionScale(QSize size) {
    const double longer = std::max(size.width(), size.height());
    return longer > 0 ? longer / std::min(kWorkingCopyMaxPixelSize, longer) : 1;
}

bool isCover(const AnnoShape& shape) { return shape.as<RedactionProps>() != nullptr; }

QImage coveredPicture(const QImage& picture, QSizeF markSpace, const std::vector<AnnoShape>& shapes) {
    std::vector<AnnoShape> covers;
    std::ranges::copy_if(shapes, std::back_inserter(covers), isCover);
    if (covers.empty() || picture.isNull() || !(markSpace.width() > 0) || !(markSpace.height() > 0)) return picture;
    QImage covered = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (covered.isNull()) return picture;
    // A save blurs the full picture at its own scale; a smaller copy gets the same blur at its size.
    const double scale = flatteningRedactionScale(markSpace.toSize()) * picture.width() / markSpace.width();
    QPainter painter(&covered);
    drawPictureAnnotations(covers, {}, painter, markSpace, QRectF(QPointF(0, 0), QSizeF(picture.size())),
                           std::nullopt, scale);
    return covered;
}

std::expected<QImage, FlattenError> loadFullResolutionImage(const std::filesystem::path& source,
                                                            const platform::ImageCodec& codec) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return std::unexpected(error(FlattenErrorKind::fileReadCorruptFile));
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto image = codec.decode(bytes);
    if (!image || image->isNull()) {
        return std::unexpected(error(FlattenErrorKind::fileReadCorruptFile));
    }
    return std::move(*image);
}

std::expected<QImage, FlattenError> renderFlattenedImage(const QImage& picture,
                                                         const FlattenedMarks& marks,
                                                         const AnnotationBackgroundSettings& look) {
    const double scale = flatteningRedactionScale(picture.size());
    const QSizeF size(picture.size());
    if (look.hasEffects()) {
        const auto hooks =
            sceneAnnotationHooks(splitSceneShapes(marks.shapes, marks.bindings, look), size, scale);
        auto rendered = AnnotationBackgroundRenderer::render(picture, look, hooks);
        if (!rendered) return std::unexpected(fromRender(rendered.error()));
        return std::move(*rendered);
    }
    QImage bare = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (bare.isNull()) return std::unexpected(error(FlattenErrorKind::fileWriteUnknown));
    if (!marks.shapes.empty() && picture.width() >= 1 && picture.height() >= 1) {
        QPainter painter(&bare);
        drawPictureAnnotations(marks.shapes, marks.bindings, painter, size,
                               QRectF(QPointF(0, 0), size), std::nullopt, scale);
    }
    return bare;
}

std::expected<void, FlattenError> flattenAnnotatedImage(const std::filesystem::path& source,
                                                        const FlattenedMarks& marks,
                                                        const AnnotationBackgroundSettings& look,
                                                        const std::filesystem::path& destination,
                                                        platform::ImageFormat type,
                                                        const platform::ImageCodec& codec) {
    const auto picture = loadFullResolutionImage(source, codec);
    if (!picture) return std::unexpected(picture.error());
    const auto flattened = renderFlattenedImage(*picture, marks, look);
    if (!flattened) return std::unexpected(flattened.error());
    switch (type) {
        case platform::ImageFormat::png:
        case platform::ImageFormat::jpeg: {
            const auto bytes = encodeBytes(*flattened, type);
            if (!bytes) return std::unexpected(bytes.error());
            return writeAtomically(destination, *bytes);
        }
        case platform::ImageFormat::heic:
            return writeHeic(*flattened, destination, codec);
        case platform::ImageFormat::gif:
        case platform::ImageFormat::other:
            break;
    }
    return std::unexpected(error(FlattenErrorKind::fileWriteUnknown));
}

std::expected<std::filesystem::path, FlattenError> flattenAnnotatedImageToTemporaryPNG(
    const std::filesystem::path& source, const FlattenedMarks& marks,
    const AnnotationBackgroundSettings& look, const platform::ImageCodec& codec) {
    const auto folder = foundation::privateTempFolder();
    if (!folder)
        return std::unexpected(
            FlattenError{FlattenErrorKind::fileSystem, folder.error().description});
    const auto path = *folder / ("Kestrelcapture_Annotated_" +
                                 foundation::Uuid::make().toString().substr(0, 6) + ".png");
    const auto flattened =
        flattenAnnotatedImage(source, marks, look, path, platform::ImageFormat::png, codec);
    if (!flattened) return std::unexpected(flattened.error());
    return path;
}

}  // namespace annotation
