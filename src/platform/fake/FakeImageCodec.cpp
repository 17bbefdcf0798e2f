#include "platform/fake/FakeImageCodec.h"

#include <array>
#include <fstream>
#include <sstream>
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

std::optional<std::string> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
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
    if (!formatOfFile(source)) return std::unexpected(ImageCodecError::Unreadable);
    if (format == ImageFormat::gif || format == ImageFormat::other) {
        return std::unexpected(ImageCodecError::EncoderUnavailable);
    }
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    out << signature(format) << " re-encoded from " << source.filename().string();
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
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace platform
