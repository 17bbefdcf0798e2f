#include <memory>

#include <QImage>
#include <QPainter>

#include "annotation/editor/AnnotationEditorServices.h"
#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/AnnoShapeDrawing.h"
#include "annotation/engine/AnnoTextMetrics.h"
#include "annotation/engine/QtTextMeasurer.h"
#include "foundation/AtomicFile.h"
#include "foundation/TempFolder.h"
#include "platform/ImageCodec.h"
#include "platform/PngEncoder.h"

namespace annotation {

std::expected<std::filesystem::path, std::string> flattenMarksOverPicture(
    const platform::ImageCodec& codec, const std::filesystem::path& base,
    const std::vector<AnnoShape>& shapes) {
    auto bytes = foundation::readFile(base);
    if (!bytes) return std::unexpected(bytes.error().description);
    auto decoded = codec.decode(*bytes);
    if (!decoded) return std::unexpected(std::string(platform::describe(decoded.error())));
    const QImage picture = decoded->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage canvas = picture;
    {
        // Its own metrics: the shared ones belong to the main thread.
        AnnoTextMetrics metrics(std::make_unique<QtTextMeasurer>());
        AnnoDocument document(metrics);
        document.replaceContents(shapes, {});
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        AnnoShapeDrawing::Target target;
        target.pageSize = picture.size();
        target.sample = [&picture](const QRectF& rect) -> std::optional<QImage> {
            const QRect pixels = rect.toAlignedRect().intersected(picture.rect());
            if (pixels.isEmpty()) return std::nullopt;
            return picture.copy(pixels);
        };
        AnnoShapeDrawing::draw(document, painter, target);
    }
    auto png = platform::encodePng(canvas, platform::PngOptions{.compressionLevel = 2,
                                                                .filter = platform::PngFilter::up});
    if (!png) return std::unexpected(std::string(platform::describe(png.error())));
    auto url = foundation::makeTempFile("Kestrelcapture_Annotated_", ".png");
    if (!url) return std::unexpected(url.error().description);
    if (auto written = foundation::writeFileDirectly(*url, *png); !written) {
        std::error_code ignored;
        std::filesystem::remove(*url, ignored);
        return std::unexpected(written.error().description);
    }
    return *url;
}

}  // namespace annotation
