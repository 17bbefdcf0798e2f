#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QImage>

namespace platform {

// The picture formats the program tells apart. `other` is a picture the codec can read in
// a format it has no case for (TIFF, BMP, …); it can't be written.
enum class ImageFormat { png, jpeg, heic, gif, other };

enum class ImageCodecError {
    // The source is missing, not a picture, or a picture that can't be decoded.
    Unreadable,
    // No encoder for the format on this system (or the format is `other`).
    EncoderUnavailable,
    // The encoder started but the file couldn't be finished.
    WriteFailed,
};

// A sentence for the user, e.g. "The picture couldn’t be read."
std::string_view describe(ImageCodecError error);

// A picture's size in pixels as its file stores it, and as it shows upright: the two differ
// when an orientation tag turns the picture by a quarter.
struct PicturePixelSize {
    QSize stored;
    QSize upright;
    bool operator==(const PicturePixelSize&) const = default;
};

struct EncodeOptions {
    // 0 (smallest) to 1 (best); ignored by lossless formats. Absent: the encoder's own default.
    std::optional<double> lossyQuality;
};

// The most pixels a picture the program makes may have (a scrolling capture stops growing
// there), and so the most a picture it opens may have: one past it is refused as too large.
inline constexpr std::int64_t kLargestPicturePixels = 120'000'000;

// Reads and writes picture files. Works on the calling thread and keeps no state between
// calls, so it may be used from any thread.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    // The file's format, read from its content (the extension is not looked at). Nothing
    // when the file can't be opened or is not a picture the codec knows.
    [[nodiscard]] virtual std::optional<ImageFormat> formatOfFile(
        const std::filesystem::path& file) const = 0;

    // Decodes the first picture of `source` and writes it to `destination` as `format`,
    // with its colour profile; the picture is upright (an orientation tag is applied).
    // `destination` is touched only once the picture is encoded: an unreadable source or a
    // failed encoder leaves it as it was, and a write that fails part-way leaves nothing.
    [[nodiscard]] virtual std::expected<void, ImageCodecError> reencode(
        const std::filesystem::path& source, const std::filesystem::path& destination,
        ImageFormat format, EncodeOptions options) const = 0;

    // Decodes the first picture held in `bytes` (any readable format).
    [[nodiscard]] virtual std::expected<QImage, ImageCodecError> decode(
        std::string_view bytes) const = 0;

    // The size of the file's first picture, read from its header without decoding the
    // pixels. Nothing when the file can't be read as a picture or has no pixels.
    [[nodiscard]] virtual std::optional<PicturePixelSize> pixelSize(
        const std::filesystem::path& file) const = 0;

    // Decodes the file's first picture at full size and answers whether all of it came from
    // the file. A file cut short or damaged, which a decoder would finish with made-up pixels
    // (grey rows, a repeated line), fails as `Unreadable` like a file that is no picture.
    [[nodiscard]] virtual std::expected<void, ImageCodecError> checkWhole(
        const std::filesystem::path& file) const = 0;

    // The file's first picture, upright, decoded straight to a size whose longer side is at
    // most `maxPixelSize` (each side at least 1 pixel); a smaller picture keeps its size. The
    // full-size pixels are never held at once where the format allows it.
    [[nodiscard]] virtual std::expected<QImage, ImageCodecError> downsampledImage(
        const std::filesystem::path& file, int maxPixelSize) const = 0;

    // The top `rows` rows of the file's first picture as it shows upright (all of it when it
    // has fewer, at least one), shrunk as downsampledImage shrinks the whole picture. Where the
    // format gives its rows in order (PNG) only those rows are decoded, so the top of a very
    // tall picture comes at its full sharpness and costs what its own pixels cost.
    [[nodiscard]] virtual std::expected<QImage, ImageCodecError> downsampledTop(
        const std::filesystem::path& file, int rows, int maxPixelSize) const = 0;
};

// `size` shrunk, keeping its shape, so its longer side is `limit` when it is longer; each side
// at least 1.
[[nodiscard]] QSize sizeFittedWithin(QSize size, int limit);

// What a JPEG file, which has no transparency, stores of `image`: a picture with an alpha
// channel laid over white (a tilted card's clear surroundings and its soft shadow stay light
// instead of turning black); an opaque one unchanged.
[[nodiscard]] QImage opaqueForJpeg(const QImage& image);

}  // namespace platform
