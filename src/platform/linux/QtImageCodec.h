#pragma once

#include "platform/ImageCodec.h"

namespace platform {

// PNG, JPEG and GIF (reading) through Qt's image plugins; HEIC (and other HEIF pictures,
// reading) through libheif with its HEVC encoder.
class QtImageCodec final : public ImageCodec {
public:
    // Lets every image reader of the process decode pictures of up to kLargestPicturePixels,
    // 16 bits a channel included, past Qt's own cap (128 MB of pixels, a 1920 × 18000 picture).
    QtImageCodec();

    [[nodiscard]] std::optional<ImageFormat> formatOfFile(
        const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<void, ImageCodecError> reencode(
        const std::filesystem::path& source, const std::filesystem::path& destination,
        ImageFormat format, EncodeOptions options) const override;
    [[nodiscard]] std::expected<QImage, ImageCodecError> decode(
        std::string_view bytes) const override;
    [[nodiscard]] std::optional<PicturePixelSize> pixelSize(
        const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<void, ImageCodecError> checkWhole(
        const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<QImage, ImageCodecError> downsampledImage(
        const std::filesystem::path& file, int maxPixelSize) const override;
    [[nodiscard]] std::expected<QImage, ImageCodecError> downsampledTop(
        const std::filesystem::path& file, int rows, int maxPixelSize) const override;
};

}  // namespace platform
