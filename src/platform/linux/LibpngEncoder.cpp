// PNG encoding through libpng, which, unlike Qt's writer, lets the caller pick the row filter
// and the zlib level.
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <QImage>

#include <png.h>

#include "foundation/Log.h"
#include "platform/PngEncoder.h"

namespace platform {

namespace {

// How the picture's rows reach libpng.
struct Plan {
    bool alpha = false;  // the file is RGBA, else RGB
    // The format of the rows handed to libpng: the picture's own, or the one each row is
    // converted to first (Qt's conversion, so premultiplied alpha comes back as Qt does it).
    QImage::Format rowFormat = QImage::Format_Invalid;
    bool convertRows = false;
};

// The AND of `count` 32-bit pixels: a byte that is 0xFF in the result is 0xFF in every pixel.
std::uint32_t andOfPixels(const uchar* row, int count) {
    std::uint32_t all = 0xFFFFFFFF;
    for (int x = 0; x < count; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, sizeof pixel);
        all &= pixel;
    }
    return all;
}

bool byteIsFull(std::uint32_t word, int byteIndex) {
    std::array<uchar, 4> bytes;
    std::memcpy(bytes.data(), &word, sizeof word);
    return bytes[static_cast<std::size_t>(byteIndex)] == 0xFF;
}

// One row of `image` as a QImage of its own, for Qt to convert. It shares the row's pixels,
// except for formats with a colour table, which a bare row would lose.
QImage rowOf(const QImage& image, int y) {
    if (image.colorCount() > 0) {
        return image.copy(0, y, image.width(), 1);
    }
    return QImage(image.constScanLine(y), image.width(), 1, image.bytesPerLine(), image.format());
}

bool allOpaque(const QImage& image) {
    if (!image.hasAlphaChannel()) {
        return true;
    }
    const int width = image.width();
    const int height = image.height();
    const QImage::Format format = image.format();
    const bool rgbaBytes =
        format == QImage::Format_RGBA8888 || format == QImage::Format_RGBA8888_Premultiplied;
    const bool direct = rgbaBytes || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    // Where the alpha byte sits: R G B A bytes, or a native 0xAARRGGBB word (other formats
    // are converted to ARGB32 to be looked at).
    const int alphaByte = rgbaBytes || std::endian::native == std::endian::little ? 3 : 0;
    for (int y = 0; y < height; ++y) {
        std::uint32_t all = 0;
        if (direct) {
            all = andOfPixels(image.constScanLine(y), width);
        } else {
            const QImage row = rowOf(image, y).convertToFormat(QImage::Format_ARGB32);
            if (row.isNull()) {
                return false;  // keeps the alpha channel: RGBA loses nothing
            }
            all = andOfPixels(row.constBits(), width);
        }
        if (!byteIsFull(all, alphaByte)) {
            return false;
        }
    }
    return true;
}

Plan planFor(const QImage& image) {
    const bool opaque = allOpaque(image);
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGB888:
        return {.alpha = false, .rowFormat = image.format()};
    case QImage::Format_ARGB32:
    case QImage::Format_RGBA8888:
        return {.alpha = !opaque, .rowFormat = image.format()};
    // Where every alpha is full, premultiplied pixels equal straight ones.
    case QImage::Format_ARGB32_Premultiplied:
        return opaque ? Plan{.alpha = false, .rowFormat = image.format()}
                      : Plan{.alpha = true,
                             .rowFormat = QImage::Format_ARGB32,
                             .convertRows = true};
    case QImage::Format_RGBA8888_Premultiplied:
        return opaque ? Plan{.alpha = false, .rowFormat = image.format()}
                      : Plan{.alpha = true,
                             .rowFormat = QImage::Format_RGBA8888,
                             .convertRows = true};
    default:
        return {.alpha = !opaque,
                .rowFormat = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32,
                .convertRows = true};
    }
}

// Hands out the rows libpng reads: the picture's own scan lines, or each converted in turn.
class RowSource {
public:
    RowSource(const QImage& image, const Plan& plan) : m_image(image), m_plan(plan) {}

    // Valid until the next call; null when a row couldn't be converted.
    const png_byte* row(int y) {
        if (!m_plan.convertRows) {
            return m_image.constScanLine(y);
        }
        m_row = rowOf(m_image, y).convertToFormat(m_plan.rowFormat);
        return m_row.isNull() ? nullptr : m_row.constBits();
    }

private:
    const QImage& m_image;
    Plan m_plan;
    QImage m_row;
};

// Where libpng's output and its last error message go.
struct Sink {
    std::string& bytes;
    std::array<char, 200> message{};

    // False when memory ran out.
    bool append(const png_byte* data, std::size_t length) noexcept {
        try {
            bytes.append(reinterpret_cast<const char*>(data), length);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

void writeBytes(png_structp png, png_bytep data, std::size_t length) {
    if (!static_cast<Sink*>(png_get_io_ptr(png))->append(data, length)) {
        png_error(png, "out of memory for the encoded bytes");
    }
}

void flushNothing(png_structp) {}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(sink->message.data(), sink->message.size(), "%s", message);
    png_longjmp(png, 1);
}

// Warnings on writing only concern ancillary data we never pass; the file is still right.
void onWarning(png_structp, png_const_charp) {}

int filterMask(PngFilter filter) {
    switch (filter) {
    case PngFilter::none:
        return PNG_FILTER_NONE;
    case PngFilter::sub:
        return PNG_FILTER_SUB;
    case PngFilter::up:
        return PNG_FILTER_UP;
    case PngFilter::average:
        return PNG_FILTER_AVG;
    case PngFilter::paeth:
        return PNG_FILTER_PAETH;
    case PngFilter::adaptive:
        return PNG_ALL_FILTERS;
    }
    return PNG_ALL_FILTERS;
}

// Tells libpng how the handed rows' bytes map to the file's RGB or RGBA. Needs the header
// written first: the filler transform reads the file's colour type.
void setRowTransforms(png_structp png, const Plan& plan) {
    const bool qrgbWords = plan.rowFormat == QImage::Format_RGB32 ||
                           plan.rowFormat == QImage::Format_ARGB32 ||
                           plan.rowFormat == QImage::Format_ARGB32_Premultiplied;
    if (plan.rowFormat == QImage::Format_RGB888) {
        return;  // already R G B
    }
    if (!qrgbWords) {
        // The RGBA8888 family: R G B A bytes.
        if (!plan.alpha) {
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        }
        return;
    }
    // Native 0xAARRGGBB words: B G R A bytes on a little-endian machine, A R G B on a big one.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        if (!plan.alpha) {
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        }
    } else {
        if (plan.alpha) {
            png_set_swap_alpha(png);
        } else {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    }
}

// The one frame with a setjmp: libpng's errors longjmp back to it. Neither it nor any frame
// between it and libpng may hold an object with a destructor, which a longjmp would skip;
// the C++ objects it uses live in the caller.
bool writeImage(png_structp png, png_infop info, const QImage& image, const Plan& plan,
                const PngOptions& options, RowSource& rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    const int height = image.height();
    // libpng refuses pictures over a million pixels wide or high unless told otherwise; a
    // stitched scrolling capture can be taller than that.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(height), 8,
                 plan.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, options.compressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filterMask(options.filter));
    if (options.pixelsPerMeter > 0) {
        const auto perMeter = static_cast<png_uint_32>(options.pixelsPerMeter);
        png_set_pHYs(png, info, perMeter, perMeter, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    setRowTransforms(png, plan);
    for (int y = 0; y < height; ++y) {
        const png_byte* row = rows.row(y);
        if (!row) {
            png_error(png, "out of memory for a converted row");
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::expected<std::string, PngError> encodePng(const QImage& image, const PngOptions& options) {
    if (image.isNull()) {
        return std::unexpected(PngError::NullImage);
    }
    if (options.compressionLevel < 0 || options.compressionLevel > 9 ||
        options.pixelsPerMeter < 0) {
        return std::unexpected(PngError::InvalidOptions);
    }
    const Plan plan = planFor(image);
    RowSource rows(image, plan);
    std::string bytes;
    Sink sink{bytes};

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    if (!png) {
        return std::unexpected(PngError::EncodeFailed);
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected(PngError::EncodeFailed);
    }
    png_set_write_fn(png, &sink, writeBytes, flushNothing);
    const bool written = writeImage(png, info, image, plan, options, rows);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        foundation::log::notice(std::string("PNG encoding failed: ") + sink.message.data());
        return std::unexpected(PngError::EncodeFailed);
    }
    return bytes;
}

}  // namespace platform
