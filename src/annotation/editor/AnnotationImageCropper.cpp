#include "annotation/editor/AnnotationImageCropper.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>

#include "foundation/AtomicFile.h"
#include "foundation/TempFolder.h"
#include "platform/ImageCodec.h"
#include "platform/PngEncoder.h"

namespace annotation::AnnotationImageCropper {

namespace {

// The cut as PNG, with the source's depth and colour profile: a picture of more than 8 bits a
// channel, or one in a colour space other than sRGB, goes through the PNG writer that keeps
// both; any other through the quick 8-bit encoder.
std::optional<std::string> pngOf(const QImage& cut) {
    const QColorSpace space = cut.colorSpace();
    const bool wide = cut.depth() > 32;
    const bool profiled = space.isValid() && space != QColorSpace(QColorSpace::SRgb);
    if (!wide && !profiled) {
        auto png = platform::encodePng(cut, platform::PngOptions{.compressionLevel = 2,
                                                                 .filter = platform::PngFilter::up});
        if (!png) return std::nullopt;
        return std::move(*png);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(cut)) return std::nullopt;
    return bytes.toStdString();
}

}  // namespace

std::optional<Result> crop(const platform::ImageCodec& codec, const std::filesystem::path& imageURL,
                           const QRectF& rect) {
    const auto bytes = foundation::readFile(imageURL);
    if (!bytes) return std::nullopt;
    const auto image = codec.decode(*bytes);
    if (!image || image->isNull()) return std::nullopt;
    const double w = image->width();
    const double h = image->height();
    if (w < 1 || h < 1) return std::nullopt;

    const QRectF unit = rect.normalized();
    if (!std::isfinite(unit.x()) || !std::isfinite(unit.y()) || !std::isfinite(unit.width()) ||
        !std::isfinite(unit.height())) {
        return std::nullopt;
    }
    const double left = std::max(std::floor(unit.left() * w), 0.0);
    const double top = std::max(std::floor(unit.top() * h), 0.0);
    const double right = std::min(std::ceil(unit.right() * w), w);
    const double bottom = std::min(std::ceil(unit.bottom() * h), h);
    if (right - left < 1 || bottom - top < 1) return std::nullopt;
    const QRect pixels(static_cast<int>(left), static_cast<int>(top),
                       static_cast<int>(right - left), static_cast<int>(bottom - top));

    const QImage cut = image->copy(pixels);
    if (cut.isNull()) return std::nullopt;
    const auto png = pngOf(cut);
    if (!png) return std::nullopt;
    auto url = foundation::makeTempFile("Kestrelcapture_Crop_", ".png");
    if (!url) return std::nullopt;
    if (!foundation::writeFileDirectly(*url, *png)) {
        std::error_code ignored;
        std::filesystem::remove(*url, ignored);
        return std::nullopt;
    }
    return Result{*url, pixels.size(),
                  QRectF(left / w, top / h, (right - left) / w, (bottom - top) / h)};
}

}  // namespace annotation::AnnotationImageCropper
