#include "platform/linux/QtImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <libheif/heif.h>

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

void ensureHeifInitialised() {
    // Loads libheif's codec plugins once per process; never undone, as codecs may be in use
    // on other threads until exit.
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)initialised;
}

std::optional<Detected> detectHeif(const QByteArray& head) {
    ensureHeifInitialised();
    const auto* data = reinterpret_cast<const uint8_t*>(head.constData());
    const int length = static_cast<int>(head.size());
    if (length < 12 || heif_check_filetype(data, length) == heif_filetype_no) return std::nullopt;
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx"}) {
        if (heif_has_compatible_brand(data, length, brand) == 1) {
            return Detected{ImageFormat::heic, true};
        }
    }
    // Any other HEIF picture (AVIF, say): readable, but not a format of ours.
    return Detected{ImageFormat::other, true};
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

template <auto Release>
struct HeifDeleter {
    template <typename T>
    void operator()(T* object) const { Release(object); }
};
using HeifContext = std::unique_ptr<heif_context, HeifDeleter<heif_context_free>>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifDeleter<heif_image_handle_release>>;
using HeifImage = std::unique_ptr<heif_image, HeifDeleter<heif_image_release>>;
using HeifEncoder = std::unique_ptr<heif_encoder, HeifDeleter<heif_encoder_release>>;

// The primary picture of a HEIF file read into `context` (its boxes only, nothing decoded).
std::expected<HeifHandle, ImageCodecError> primaryHeifImage(heif_context* context) {
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context, &rawHandle).code != heif_error_Ok) {
        return std::unexpected(ImageCodecError::Unreadable);
    }
    return HeifHandle(rawHandle);
}

std::expected<QImage, ImageCodecError> decodeHeif(heif_context* context);

std::expected<QImage, ImageCodecError> decodeHeif(const QByteArray& bytes) {
    ensureHeifInitialised();
    HeifContext context(heif_context_alloc());
    if (!context) return std::unexpected(ImageCodecError::Unreadable);
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                   static_cast<size_t>(bytes.size()), nullptr)
            .code != heif_error_Ok) {
        return std::unexpected(ImageCodecError::Unreadable);
    }
    return decodeHeif(context.get());
}

// Reads a HEIF file's boxes into a new context; the pictures are decoded only when asked.
std::expected<HeifContext, ImageCodecError> openHeifFile(const fs::path& file) {
    ensureHeifInitialised();
    HeifContext context(heif_context_alloc());
    if (!context) return std::unexpected(ImageCodecError::Unreadable);
    if (heif_context_read_from_file(context.get(), file.c_str(), nullptr).code != heif_error_Ok) {
        return std::unexpected(ImageCodecError::Unreadable);
    }
    return context;
}

std::expected<QImage, ImageCodecError> decodeHeif(heif_context* context) {
    auto primary = primaryHeifImage(context);
    if (!primary) return std::unexpected(primary.error());
    HeifHandle handle = std::move(*primary);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;

    heif_image* rawImage = nullptr;
    // libheif applies the file's rotation and mirroring while decoding.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          nullptr)
            .code != heif_error_Ok) {
        return std::unexpected(ImageCodecError::Unreadable);
    }
    HeifImage image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0) return std::unexpected(ImageCodecError::Unreadable);

    QImage out(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (out.isNull()) return std::unexpected(ImageCodecError::Unreadable);
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) {
        std::memcpy(out.scanLine(y), plane + static_cast<ptrdiff_t>(y) * stride, rowBytes);
    }
    if (const size_t size = heif_image_handle_get_raw_color_profile_size(handle.get()); size > 0) {
        QByteArray icc(static_cast<qsizetype>(size), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle.get(), icc.data()).code == heif_error_Ok) {
            out.setColorSpace(QColorSpace::fromIccProfile(icc));
        }
    }
    return out;
}

std::expected<QImage, ImageCodecError> readImage(QIODevice& device) {
    auto detected = detect(device);
    if (!detected) return std::unexpected(ImageCodecError::Unreadable);
    if (detected->heif) return decodeHeif(device.readAll());

    QImageReader reader(&device);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::unexpected(ImageCodecError::Unreadable);
    return image;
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
    if (!writer.write(image)) return std::unexpected(ImageCodecError::WriteFailed);
    return bytes;
}

std::expected<QByteArray, ImageCodecError> encodeHeic(const QImage& source, EncodeOptions options) {
    ensureHeifInitialised();
    HeifContext context(heif_context_alloc());
    if (!context) return std::unexpected(ImageCodecError::WriteFailed);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok) {
        return std::unexpected(ImageCodecError::EncoderUnavailable);
    }
    HeifEncoder encoder(rawEncoder);
    if (options.lossyQuality) {
        heif_encoder_set_lossy_quality(encoder.get(), percent(*options.lossyQuality));
    }

    const bool alpha = source.hasAlphaChannel();
    const QImage pixels =
        source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = pixels.width();
    const int height = pixels.height();
    heif_image* rawImage = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &rawImage)
            .code != heif_error_Ok) {
        return std::unexpected(ImageCodecError::WriteFailed);
    }
    HeifImage image(rawImage);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8).code !=
        heif_error_Ok) {
        return std::unexpected(ImageCodecError::WriteFailed);
    }
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane) return std::unexpected(ImageCodecError::WriteFailed);
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) {
        std::memcpy(plane + static_cast<ptrdiff_t>(y) * stride, pixels.constScanLine(y), rowBytes);
    }
    if (source.colorSpace().isValid()) {
        const QByteArray icc = source.colorSpace().iccProfile();
        if (!icc.isEmpty()) {
            (void)heif_image_set_raw_color_profile(image.get(), "prof", icc.constData(),
                                                   static_cast<size_t>(icc.size()));
        }
    }

    heif_image_handle* rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle)
            .code != heif_error_Ok) {
        return std::unexpected(ImageCodecError::WriteFailed);
    }
    HeifHandle handle(rawHandle);
    QByteArray bytes;
    heif_writer writer{
        .writer_api_version = 1,
        .write = [](heif_context*, const void* data, size_t size, void* target) {
            static_cast<QByteArray*>(target)->append(static_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
        },
    };
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) {
        return std::unexpected(ImageCodecError::WriteFailed);
    }
    return bytes;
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

std::expected<QImage, ImageCodecError> downsampledWithQt(QIODevice& device, int limit) {
    QImageReader reader(&device);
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

}  // namespace

std::optional<PicturePixelSize> QtImageCodec::pixelSize(const fs::path& file) const {
    QFile device(qtPath(file));
    if (!device.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto detected = detect(device);
    if (!detected) return std::nullopt;
    PicturePixelSize size;
    if (detected->heif) {
        device.close();
        auto context = openHeifFile(file);
        if (!context) return std::nullopt;
        auto handle = primaryHeifImage(context->get());
        if (!handle) return std::nullopt;
        // libheif gives the size with the file's rotation applied; "ispe" holds the stored one.
        size.upright = {heif_image_handle_get_width(handle->get()), heif_image_handle_get_height(handle->get())};
        size.stored = {heif_image_handle_get_ispe_width(handle->get()),
                       heif_image_handle_get_ispe_height(handle->get())};
        if (size.stored.isEmpty()) size.stored = size.upright;
    } else {
        QImageReader reader(&device);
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
    if (!detected->heif) return downsampledWithQt(device, limit);
    device.close();
    auto context = openHeifFile(file);
    if (!context) return std::unexpected(context.error());
    auto picture = decodeHeif(context->get());
    if (!picture) return std::unexpected(picture.error());
    return fitted(*picture, limit);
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
