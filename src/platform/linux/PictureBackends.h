#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include <QByteArray>
#include <QImage>

#include "platform/ImageCodec.h"

namespace platform {

// What the HEIF module (libheif) offers the picture codec.
class HeifBackend {
public:
    [[nodiscard]] virtual std::expected<QImage, ImageCodecError> decode(const QByteArray& bytes) const = 0;
    [[nodiscard]] virtual std::expected<QImage, ImageCodecError> decodeFile(const std::filesystem::path& file) const = 0;
    [[nodiscard]] virtual std::optional<PicturePixelSize> pixelSize(const std::filesystem::path& file) const = 0;
    [[nodiscard]] virtual std::expected<QByteArray, ImageCodecError> encodeHeic(const QImage& image,
                                                                               EncodeOptions options) const = 0;

protected:
    ~HeifBackend() = default;  // the module owns its table
};

// What the PDF module (Poppler) offers.
class PdfBackend {
public:
    [[nodiscard]] virtual QImage firstPage(const std::filesystem::path& file, int longerSide) const = 0;

protected:
    ~PdfBackend() = default;  // the module owns its table
};

}  // namespace platform
