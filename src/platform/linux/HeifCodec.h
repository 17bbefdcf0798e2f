#pragma once

#include "platform/linux/PictureBackends.h"

namespace platform {

// HEIC and other HEIF pictures with libheif: the HEIF module's table.
class HeifCodec final : public HeifBackend {
public:
    [[nodiscard]] std::expected<QImage, ImageCodecError> decode(const QByteArray& bytes) const override;
    [[nodiscard]] std::expected<QImage, ImageCodecError> decodeFile(const std::filesystem::path& file) const override;
    [[nodiscard]] std::optional<PicturePixelSize> pixelSize(const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<QByteArray, ImageCodecError> encodeHeic(const QImage& image,
                                                                       EncodeOptions options) const override;
};

}  // namespace platform
