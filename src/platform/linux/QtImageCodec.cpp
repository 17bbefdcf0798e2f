#include "platform/linux/QtImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <initializer_list>
#include <system_error>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "platform/linux/LoadedBackends.h"
#include "platform/linux/PictureBackends.h"
#include "platform/linux/PngDownsampling.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Enough of a file's start for every signature below (a HEIF "ftyp" box lists its brands
// within the first few dozen bytes).
constexpr qint64 kSignatureLength = 512;

// What the first bytes say, and who decodes it.
struct Detected {
    ImageFormat format;
    bool heif;  // decoded by libheif rather than Qt
};

// The brands of an ISO base media file's "ftyp" box (major and compatible), when `head` starts
// with one.
std::vector<QByteArray> fileTypeBrands(const QByteArray& head) {
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") return {};
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const qsizetype boxSize =
        qsizetype(bytes[0]) << 24 | qsizetype(bytes[1]) << 16 | qsizetype(bytes[2]) << 8 | qsizetype(bytes[3]);
    if (boxSize < 16) return {};
    std::vector<QByteArray> brands{head.mid(8, 4)};
    for (qsizetype at = 16; at + 4 <= std::min(boxSize, head.size()); at += 4) brands.push_back(head.mid(at, 4));
    return brands;
}

// A HEIF picture by its brands, told apart without libheif so that telling a file's type never
// loads the HEIF module.
std::optional<Detected> detectHeif(const QByteArray& head) {
    const std::vector<QByteArray> brands = fileTypeBrands(head);
    const auto has = [&](std::initializer_list<const char*> names) {
        return std::ranges::any_of(brands, [&](const QByteArray& brand) {
            return std::ranges::any_of(names, [&](const char* name) { return brand == name; });
        });
    };
    if (has({"heic", "heix", "heim", "heis", "hevc", "hevx"})) return Detected{ImageFormat::heic, true};
    // Any other HEIF picture (AVIF, say): readable, but not a format of ours.
    if (has({"mif1", "msf1", "mif2", "avif", "avis", "heif", "miaf"})) return Detected{ImageFormat::other, true};
    return std::nullopt;
}

// Gives the reader the format the first bytes told, and nothing else to try: left to guess,
// Qt asks every image plugin it has (loading each, and the libraries behind them) whether it
// can read the file, even when it is given the format. The rest Qt tells apart itself.
void nameFormat(QImageReader& reader, const Detected& detected) {
    const char* name = nullptr;
    switch (detected.format) {
    case ImageFormat::png: name = "png"; break;
    case ImageFormat::jpeg: name = "jpeg"; break;
    case ImageFormat::gif: name = "gif"; break;
    default: return;
    }
    reader.setFormat(name);
    reader.setAutoDetectImageFormat(false);
}

std::optional<Detected> detect(QIODevice& device) {
    const QByteArray head = device.peek(kSignatureLength);
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return Detected{ImageFormat::png, false};
    if (head.startsWith("\xff\xd8\xff")) return Detected{ImageFormat::jpeg, false};
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) {
        return Detected{ImageFormat::gif, false};
    }
    if (auto heif = detectHeif(head)) return heif;
    QImageReader reader(&device);
    if (reader.canRead()) return Detected{ImageFormat::other, false};
    return std::nullopt;
}

std::expected<QImage, ImageCodecError> readImage(QIODevice& device) {
    auto detected = detect(device);
    if (!detected) return std::unexpected(ImageCodecError::Unreadable);
    if (detected->heif) {
        auto heif = heifBackend();
        if (!heif) return std::unexpected(ImageCodecError::Unreadable);
        return (*heif)->decode(device.readAll());
    }

    QImageReader reader(&device);
    nameFormat(reader, *detected);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::unexpected(ImageCodecError::Unreadable);
    return image;
}

// Whether a JPEG's first picture runs to its end marker. A decoder given a file cut short
// finishes the picture in grey and only warns, so the file's own structure is walked: the
// marker segments by their lengths, each scan's coded data up to the next marker, until EOI.
// A thumbnail inside an APP segment is skipped whole with its segment.
bool jpegReachesEnd(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype at = 2;  // past SOI
    while (at < n) {
        // Stray bytes before a marker are passed over, as decoders do; then the fill bytes.
        while (at < n && b[at] != 0xFF) ++at;
        while (at < n && b[at] == 0xFF) ++at;
        if (at >= n) return false;
        const uchar marker = b[at++];
        if (marker == 0xD9) return true;                                    // EOI
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (at + 2 > n) return false;
        const qsizetype length = qsizetype(b[at]) << 8 | b[at + 1];
        if (length < 2 || at + length > n) return false;
        at += length;
        if (marker != 0xDA) continue;
        // SOS: coded data, where FF is followed by 00 (a stuffed byte) or a restart marker;
        // any other FF starts the next marker.
        while (true) {
            if (at + 1 >= n) return false;
            if (b[at] == 0xFF && b[at + 1] != 0x00 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)) break;
            at += b[at] == 0xFF ? 2 : 1;
        }
    }
    return false;
}

// Whether a GIF's first picture is there to its last data block. A decoder given a file cut
// short shows the missing rows in the background colour without failing.
bool gifFirstFrameWhole(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    const auto colourTableLength = [](uchar flags) {
        return (flags & 0x80) ? 3 * (qsizetype(1) << ((flags & 0x07) + 1)) : 0;
    };
    // Skips data sub-blocks up to and past their zero terminator; false when they run out.
    const auto skipBlocks = [&](qsizetype& at) {
        while (at < n) {
            const uchar size = b[at++];
            if (size == 0) return true;
            at += size;
        }
        return false;
    };
    if (n < 13) return false;
    qsizetype at = 13 + colourTableLength(b[10]);  // header and logical screen
    while (at < n) {
        const uchar introducer = b[at++];
        if (introducer == 0x21) {  // an extension: its label, then its blocks
            ++at;
            if (!skipBlocks(at)) return false;
        } else if (introducer == 0x2C) {  // the first image: descriptor, palette, LZW data
            if (at + 9 > n) return false;
            at += 9 + colourTableLength(b[at + 8]);
            ++at;  // the LZW code size
            return at <= n && skipBlocks(at);
        } else {
            return false;  // the trailer before any image, or not GIF data
        }
    }
    return false;
}

int percent(double quality) {
    return static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
}

std::expected<QByteArray, ImageCodecError> encodeWithQt(const QImage& image, const char* format,
                                                       EncodeOptions options) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.canWrite()) return std::unexpected(ImageCodecError::EncoderUnavailable);
    if (options.lossyQuality && std::strcmp(format, "png") != 0) {
        writer.setQuality(percent(*options.lossyQuality));
    }
    const bool jpeg = std::strcmp(format, "jpeg") == 0;
    if (!writer.write(jpeg ? opaqueForJpeg(image) : image)) {
        return std::unexpected(ImageCodecError::WriteFailed);
    }
    return bytes;
}

std::expected<QByteArray, ImageCodecError> encodeHeic(const QImage& image, EncodeOptions options) {
    auto heif = heifBackend();
    if (!heif) return std::unexpected(ImageCodecError::EncoderUnavailable);
    return (*heif)->encodeHeic(image, options);
}

// Writes the finished bytes; a file left half written is removed.
std::expected<void, ImageCodecError> writeBytes(const QByteArray& bytes, const fs::path& destination) {
    QFile output(QString::fromStdString(destination.string()));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return std::unexpected(ImageCodecError::WriteFailed);
    }
    if (output.write(bytes) != bytes.size() || !output.flush()) {
        output.close();
        std::error_code ignored;
        fs::remove(destination, ignored);
        return std::unexpected(ImageCodecError::WriteFailed);
    }
    return {};
}

QString qtPath(const fs::path& path) { return QString::fromStdString(path.string()); }

bool hasColourTable(QImage::Format format) {
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
           format == QImage::Format_Indexed8;
}

// A decoded picture shrunk to `limit` in full colour.
QImage fitted(const QImage& picture, int limit) {
    const QSize size = sizeFittedWithin(picture.size(), limit);
    if (size == picture.size()) return picture;
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::expected<QImage, ImageCodecError> downsampledWithQt(QIODevice& device, const Detected& detected,
                                                         int limit) {
    QImageReader reader(&device);
    nameFormat(reader, detected);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) return std::unexpected(ImageCodecError::Unreadable);
    QImage picture;
    if (!hasColourTable(reader.imageFormat())) {
        // The reader applies the orientation after scaling: the size asked is the stored one's.
        if (sizeFittedWithin(stored, limit) != stored) reader.setScaledSize(sizeFittedWithin(stored, limit));
        picture = reader.read();
        if (picture.isNull()) return std::unexpected(ImageCodecError::Unreadable);
        return picture;
    }
    // A palette picture scaled by the reader keeps its pixels' indexes but, for a 1-bit
    // palette, not the colours they stand for: it comes out black and white. Such a picture
    // is decoded whole and scaled in full colour.
    picture = reader.read();
    if (picture.isNull()) return std::unexpected(ImageCodecError::Unreadable);
    return fitted(picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                    : QImage::Format_RGB32),
                  limit);
}

// The widest pixels a reader decodes to: RGBA with 16 bits a channel.
constexpr std::int64_t kWidestPixelBytes = 8;
constexpr int kReadAllocationLimitMB =
    int((kLargestPicturePixels * kWidestPixelBytes + (std::int64_t(1) << 20) - 1) >> 20);

}  // namespace

QtImageCodec::QtImageCodec() {
    // Process-wide, written once: readers on other threads only ever see one value change.
    static std::once_flag allowed;
    std::call_once(allowed, [] { QImageReader::setAllocationLimit(kReadAllocationLimitMB); });
}

std::optional<PicturePixelSize> QtImageCodec::pixelSize(const fs::path& file) const {
    QFile device(qtPath(file));
    if (!device.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto detected = detect(device);
    if (!detected) return std::nullopt;
    PicturePixelSize size;
    if (detected->heif) {
        device.close();
        auto heif = heifBackend();
        if (!heif) return std::nullopt;
        auto heifSize = (*heif)->pixelSize(file);
        if (!heifSize) return std::nullopt;
        size = *heifSize;
    } else {
        QImageReader reader(&device);
        nameFormat(reader, *detected);
        reader.setAutoTransform(false);
        size.stored = reader.size();
        size.upright = size.stored;
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
            size.upright.transpose();
        }
    }
    if (size.upright.isEmpty() || size.stored.isEmpty()) return std::nullopt;
    return size;
}

std::expected<QImage, ImageCodecError> QtImageCodec::downsampledImage(const fs::path& file,
                                                                      int maxPixelSize) const {
    const int limit = std::max(1, maxPixelSize);
    QFile device(qtPath(file));
    if (!device.open(QIODevice::ReadOnly)) return std::unexpected(ImageCodecError::Unreadable);
    const auto detected = detect(device);
    if (!detected) return std::unexpected(ImageCodecError::Unreadable);
    if (detected->format == ImageFormat::png) {
        QImage picture = downsampledPng(file, limit);
        if (!picture.isNull()) return picture;
    }
    if (!detected->heif) return downsampledWithQt(device, *detected, limit);
    device.close();
    auto heif = heifBackend();
    if (!heif) return std::unexpected(ImageCodecError::Unreadable);
    auto picture = (*heif)->decodeFile(file);
    if (!picture) return std::unexpected(picture.error());
    return fitted(*picture, limit);
}

std::expected<QImage, ImageCodecError> QtImageCodec::downsampledTop(const fs::path& file, int rows,
                                                                    int maxPixelSize) const {
    const int limit = std::max(1, maxPixelSize);
    const auto format = formatOfFile(file);
    if (!format) return std::unexpected(ImageCodecError::Unreadable);
    if (*format == ImageFormat::png) {
        QImage top = downsampledPngTop(file, rows, limit);
        if (!top.isNull()) return top;
    }
    // Any other picture is decoded whole, shrunk only so far that its top still comes at the
    // size asked for (within a bound on the decode), and its top is cut from that.
    constexpr int kMostDecoded = 8192;
    const auto size = pixelSize(file);
    if (!size) return std::unexpected(ImageCodecError::Unreadable);
    const QSize upright = size->upright;
    const int height = std::clamp(rows, 1, upright.height());
    const double scale = std::min(1.0, double(limit) / std::max(upright.width(), height));
    const int wholeLimit = std::min(
        kMostDecoded, int(std::ceil(std::max(upright.width(), upright.height()) * scale)));
    auto whole = downsampledImage(file, wholeLimit);
    if (!whole) return std::unexpected(whole.error());
    const double shrunk = double(std::max(whole->width(), whole->height())) /
                          std::max(upright.width(), upright.height());
    const int kept = std::clamp(int(std::lround(height * shrunk)), 1, whole->height());
    return fitted(whole->copy(0, 0, whole->width(), kept), limit);
}

std::expected<void, ImageCodecError> QtImageCodec::checkWhole(const fs::path& file) const {
    QFile input(qtPath(file));
    if (!input.open(QIODevice::ReadOnly)) return std::unexpected(ImageCodecError::Unreadable);
    QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError) return std::unexpected(ImageCodecError::Unreadable);
    input.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto detected = detect(buffer);
    if (!detected) return std::unexpected(ImageCodecError::Unreadable);
    // PNG and HEIF decoders fail on a picture cut short; the walks catch the two that don't.
    if (detected->format == ImageFormat::jpeg && !jpegReachesEnd(bytes)) {
        return std::unexpected(ImageCodecError::Unreadable);
    }
    if (detected->format == ImageFormat::gif && !gifFirstFrameWhole(bytes)) {
        return std::unexpected(ImageCodecError::Unreadable);
    }
    auto picture = readImage(buffer);
    if (!picture) return std::unexpected(picture.error());
    return {};
}

std::optional<ImageFormat> QtImageCodec::formatOfFile(const fs::path& file) const {
    QFile device(qtPath(file));
    if (!device.open(QIODevice::ReadOnly)) return std::nullopt;
    auto detected = detect(device);
    if (!detected) return std::nullopt;
    return detected->format;
}

std::expected<void, ImageCodecError> QtImageCodec::reencode(const fs::path& source,
                                                            const fs::path& destination,
                                                            ImageFormat format,
                                                            EncodeOptions options) const {
    if (format == ImageFormat::gif || format == ImageFormat::other) {
        return std::unexpected(ImageCodecError::EncoderUnavailable);
    }
    // Decoded before the destination is touched, so an unreadable source changes nothing.
    QFile input(qtPath(source));
    if (!input.open(QIODevice::ReadOnly)) return std::unexpected(ImageCodecError::Unreadable);
    auto image = readImage(input);
    input.close();
    if (!image) return std::unexpected(image.error());

    // Encoded in memory first, so an encoder that fails leaves the destination untouched.
    auto encoded = format == ImageFormat::heic
                       ? encodeHeic(*image, options)
                       : encodeWithQt(*image, format == ImageFormat::png ? "png" : "jpeg", options);
    if (!encoded) return std::unexpected(encoded.error());
    return writeBytes(*encoded, destination);
}

std::expected<QImage, ImageCodecError> QtImageCodec::decode(std::string_view bytes) const {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return readImage(buffer);
}

}  // namespace platform
