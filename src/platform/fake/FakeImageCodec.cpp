#include "platform/fake/FakeImageCodec.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

namespace platform {

namespace {

constexpr std::array kFormats{ImageFormat::png, ImageFormat::jpeg, ImageFormat::heic,
                              ImageFormat::gif, ImageFormat::other};

std::optional<ImageFormat> sniff(std::string_view bytes) {
    for (ImageFormat format : kFormats) {
        if (bytes.starts_with(FakeImageCodec::signature(format))) return format;
    }
    return std::nullopt;
}

constexpr std::string_view kSizeNote = " size ";

// The size noted after the signature ("<signature> size 33x17"), if any.
std::optional<QSize> notedSize(std::string_view bytes) {
    const auto format = sniff(bytes);
    if (!format) return std::nullopt;
    bytes.remove_prefix(FakeImageCodec::signature(*format).size());
    if (!bytes.starts_with(kSizeNote)) return std::nullopt;
    int width = 0;
    int height = 0;
    const std::string note(bytes.substr(kSizeNote.size(), 32));
    if (std::sscanf(note.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return QSize(width, height);
}

std::string sizeNote(QSize size) {
    return std::string(kSizeNote) + std::to_string(size.width()) + "x" + std::to_string(size.height());
}

std::optional<std::string> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

// A known picture's size: the noted one, else 1 × 1.
std::optional<QSize> pictureSize(const std::filesystem::path& file) {
    const auto bytes = readAll(file);
    if (!bytes || !sniff(*bytes)) return std::nullopt;
    return notedSize(*bytes).value_or(QSize(1, 1));
}

}  // namespace

std::string FakeImageCodec::signature(ImageFormat format) {
    switch (format) {
    case ImageFormat::png: return "\x89PNG\r\n\x1a\n";
    case ImageFormat::jpeg: return "\xff\xd8\xff";
    case ImageFormat::heic: return std::string("\0\0\0\x18" "ftypheic", 12);
    case ImageFormat::gif: return "GIF89a";
    case ImageFormat::other: return "FAKEIMAGE";
    }
    return {};
}

std::string FakeImageCodec::pictureBytes(ImageFormat format, QSize size) {
    return signature(format) + sizeNote(size);
}

void FakeImageCodec::failNextCallWith(ImageCodecError error) {
    std::lock_guard lock(m_mutex);
    m_failNext = error;
}

std::vector<FakeImageCodec::Reencode> FakeImageCodec::reencodes() const {
    std::lock_guard lock(m_mutex);
    return m_reencodes;
}

std::optional<ImageCodecError> FakeImageCodec::takeFailure() const {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failNext, std::nullopt);
}

std::optional<ImageFormat> FakeImageCodec::formatOfFile(const std::filesystem::path& file) const {
    auto bytes = readAll(file);
    return bytes ? sniff(*bytes) : std::nullopt;
}

std::expected<void, ImageCodecError> FakeImageCodec::reencode(const std::filesystem::path& source,
                                                              const std::filesystem::path& destination,
                                                              ImageFormat format,
                                                              EncodeOptions options) const {
    {
        std::lock_guard lock(m_mutex);
        m_reencodes.push_back({source, destination, format, options});
    }
    if (auto failure = takeFailure()) return std::unexpected(*failure);
    // As in a real codec, a missing encoder is known before the source is read.
    if (format == ImageFormat::gif || format == ImageFormat::other) {
        return std::unexpected(ImageCodecError::EncoderUnavailable);
    }
    const auto bytes = readAll(source);
    if (!bytes || !sniff(*bytes)) return std::unexpected(ImageCodecError::Unreadable);
    const auto size = notedSize(*bytes);
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    out << signature(format) << (size ? sizeNote(*size) : "") << " re-encoded from "
        << source.filename().string();
    if (!out.flush()) {
        out.close();
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        return std::unexpected(ImageCodecError::WriteFailed);
    }
    return {};
}

std::expected<QImage, ImageCodecError> FakeImageCodec::decode(std::string_view bytes) const {
    if (auto failure = takeFailure()) return std::unexpected(*failure);
    if (!sniff(bytes)) return std::unexpected(ImageCodecError::Unreadable);
    QImage image(notedSize(bytes).value_or(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

std::optional<PicturePixelSize> FakeImageCodec::pixelSize(const std::filesystem::path& file) const {
    const auto size = pictureSize(file);
    if (!size) return std::nullopt;
    return PicturePixelSize{*size, *size};
}

std::expected<void, ImageCodecError> FakeImageCodec::checkWhole(const std::filesystem::path& file) const {
    if (auto failure = takeFailure()) return std::unexpected(*failure);
    if (!pictureSize(file)) return std::unexpected(ImageCodecError::Unreadable);
    return {};
}

std::expected<QImage, ImageCodecError> FakeImageCodec::downsampledImage(const std::filesystem::path& file,
                                                                        int maxPixelSize) const {
    return downsampledTop(file, std::numeric_limits<int>::max(), maxPixelSize);
}

std::expected<QImage, ImageCodecError> FakeImageCodec::downsampledTop(const std::filesystem::path& file, int rows,
                                                                      int maxPixelSize) const {
    if (auto failure = takeFailure()) return std::unexpected(*failure);
    auto size = pictureSize(file);
    if (!size) return std::unexpected(ImageCodecError::Unreadable);
    size->setHeight(std::clamp(rows, 1, size->height()));
    const int limit = std::max(1, maxPixelSize);
    if (std::max(size->width(), size->height()) > limit) {
        *size = size->scaled(limit, limit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    QImage image(*size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace platform
