#include "platform/linux/HeifCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <QColorSpace>

#include <libheif/heif.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

void ensureHeifInitialised() {
    // Loads libheif's codec plugins once per process; never undone, as codecs may be in use
    // on other threads until exit.
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)initialised;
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

int percent(double quality) {
    return static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
}

std::expected<QByteArray, ImageCodecError> encodeHeicPicture(const QImage& source, EncodeOptions options) {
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

}  // namespace

std::expected<QImage, ImageCodecError> HeifCodec::decode(const QByteArray& bytes) const { return decodeHeif(bytes); }

std::expected<QImage, ImageCodecError> HeifCodec::decodeFile(const fs::path& file) const {
    auto context = openHeifFile(file);
    if (!context) return std::unexpected(context.error());
    return decodeHeif(context->get());
}

std::optional<PicturePixelSize> HeifCodec::pixelSize(const fs::path& file) const {
    auto context = openHeifFile(file);
    if (!context) return std::nullopt;
    auto handle = primaryHeifImage(context->get());
    if (!handle) return std::nullopt;
    PicturePixelSize size;
    // libheif gives the size with the file's rotation applied; "ispe" holds the stored one.
    size.upright = {heif_image_handle_get_width(handle->get()), heif_image_handle_get_height(handle->get())};
    size.stored = {heif_image_handle_get_ispe_width(handle->get()), heif_image_handle_get_ispe_height(handle->get())};
    if (size.stored.isEmpty()) size.stored = size.upright;
    return size;
}

std::expected<QByteArray, ImageCodecError> HeifCodec::encodeHeic(const QImage& image, EncodeOptions options) const {
    return encodeHeicPicture(image, options);
}

}  // namespace platform
