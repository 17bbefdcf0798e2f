#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include <QSize>

#include "platform/ImageCodec.h"

namespace platform {

// An ImageCodec that knows formats by their signature bytes and "re-encodes" by writing the
// target format's signature followed by the source's size and a note naming the source, so
// formatOfFile() and decode() read its own output back with the picture's size, as a real
// codec would. Knobs: a scripted failure for the next call, and a record of every
// re-encode. Safe to use from a worker queue while the test inspects it.
class FakeImageCodec final : public ImageCodec {
public:
    struct Reencode {
        std::filesystem::path source;
        std::filesystem::path destination;
        ImageFormat format;
        EncodeOptions options;
    };

    // The next reencode(), decode(), checkWhole(), downsampledImage() or downsampledTop()
    // fails with `error`
    // (once) without touching any file.
    void failNextCallWith(ImageCodecError error);
    [[nodiscard]] std::vector<Reencode> reencodes() const;

    // The signature bytes the fake writes for a format (and recognises).
    static std::string signature(ImageFormat format);
    // A whole fake picture file: the signature, then the picture's size.
    static std::string pictureBytes(ImageFormat format, QSize size);

    [[nodiscard]] std::optional<ImageFormat> formatOfFile(
        const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<void, ImageCodecError> reencode(
        const std::filesystem::path& source, const std::filesystem::path& destination,
        ImageFormat format, EncodeOptions options) const override;
    // A white picture of the size the bytes note (1 × 1 when they note none) for bytes with
    // a known signature.
    [[nodiscard]] std::expected<QImage, ImageCodecError> decode(
        std::string_view bytes) const override;
    [[nodiscard]] std::optional<PicturePixelSize> pixelSize(
        const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<void, ImageCodecError> checkWhole(
        const std::filesystem::path& file) const override;
    [[nodiscard]] std::expected<QImage, ImageCodecError> downsampledImage(
        const std::filesystem::path& file, int maxPixelSize) const override;
    // A white picture of the top's size, shrunk as downsampledImage shrinks.
    [[nodiscard]] std::expected<QImage, ImageCodecError> downsampledTop(
        const std::filesystem::path& file, int rows, int maxPixelSize) const override;

private:
    std::optional<ImageCodecError> takeFailure() const;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    mutable std::optional<ImageCodecError> m_failNext;
    // Guarded by m_mutex.
    mutable std::vector<Reencode> m_reencodes;
};

}  // namespace platform
