#include "platform/linux/PngDownsampling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <QColorSpace>

#include <png.h>

namespace platform {

namespace {

// Weights are in 1/256 of a source pixel along each axis, so one source pixel weighs 65536
// and an output pixel that averages `f` × `f` of them f² · 65536: 255 times that stays within
// 32 bits while f is at most 15 (with room for rounding).
constexpr int kWeight = 256;
constexpr double kMostShrinking = 15;

// Where each source column (or row) lands: output pixel `index` takes `weight` of it, the next
// one the rest.
struct Spread {
    std::vector<std::uint32_t> index;
    std::vector<std::uint32_t> weight;
    // What all source pixels give each output pixel, for the average.
    std::vector<std::uint32_t> total;
};

Spread spread(int source, int output) {
    Spread s;
    s.index.resize(static_cast<std::size_t>(source));
    s.weight.resize(static_cast<std::size_t>(source));
    s.total.assign(static_cast<std::size_t>(output) + 1, 0);
    for (int i = 0; i < source; ++i) {
        // Source pixel i covers [i, i + 1) · output / source of the output line.
        const std::int64_t from = std::int64_t(i) * output;
        const std::int64_t to = from + output;
        const std::int64_t j = from / source;
        const std::int64_t boundary = (j + 1) * source;
        std::uint32_t weight = kWeight;
        if (to > boundary) {
            weight = static_cast<std::uint32_t>(((boundary - from) * kWeight + output / 2) / output);
        }
        s.index[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(j);
        s.weight[static_cast<std::size_t>(i)] = weight;
        s.total[static_cast<std::size_t>(j)] += weight;
        s.total[static_cast<std::size_t>(j) + 1] += kWeight - weight;
    }
    return s;
}

struct Png {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    ~Png() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

struct Header {
    int width = 0;
    int height = 0;
    bool alpha = false;
    QColorSpace colorSpace;
};

// Reads the header and asks libpng for 8-bit BGRA (or BGRX) rows. False on a damaged or
// interlaced file. No object with a destructor lives across the setjmp.
bool readHeader(Png& p, Header& header) {
    if (setjmp(png_jmpbuf(p.png))) return false;
    png_init_io(p.png, p.file);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC is still checked; the zlib stream's own sum adds nothing to it.
    png_set_option(p.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(p.png, p.info);
    if (png_get_interlace_type(p.png, p.info) != PNG_INTERLACE_NONE) return false;
    const int type = png_get_color_type(p.png, p.info);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(p.png, p.info, PNG_INFO_tRNS);
    png_set_expand(p.png);
    png_set_strip_16(p.png);
    png_set_gray_to_rgb(p.png);
    // The bytes of Qt's 0xAARRGGBB pixels in memory.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(p.png);
        if (!alpha) png_set_filler(p.png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(p.png);
        if (!alpha) png_set_filler(p.png, 0xFF, PNG_FILLER_BEFORE);
    }
    png_read_update_info(p.png, p.info);
    if (png_get_rowbytes(p.png, p.info) != png_get_image_width(p.png, p.info) * 4) return false;
    header.width = static_cast<int>(png_get_image_width(p.png, p.info));
    header.height = static_cast<int>(png_get_image_height(p.png, p.info));
    header.alpha = alpha;

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(p.png, p.info, &name, &compression, &profile, &length) && profile && length) {
        header.colorSpace = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(profile), static_cast<qsizetype>(length)));
    } else if (png_get_valid(p.png, p.info, PNG_INFO_sRGB)) {
        header.colorSpace = QColorSpace(QColorSpace::SRgb);
    }
    return true;
}

// Buffers for the averaging, made before the rows are read.
struct Averaging {
    const Spread& columns;
    const Spread& rows;
    // 1 / what each output column gets, so an average is two multiplications.
    const std::vector<float>& columnShare;
    int outputWidth;
    bool premultiply;
    std::uint8_t* row;             // one source row, BGRA
    std::uint32_t* across;         // the row averaged across: outputWidth + 1 pixels
    std::uint32_t* current;        // output row `at`, still summing
    std::uint32_t* next;           // output row `at` + 1
    QImage* out;
};

inline std::uint32_t premultiplied(std::uint32_t value, std::uint32_t alpha) {
    const std::uint32_t t = value * alpha + 128;
    return (t + (t >> 8)) >> 8;
}

// Averages the source row across into `across`: output pixel j sums the source pixels that
// land in it, the one it shares with j - 1 by the part that falls in j.
void sumAcross(const Averaging& a, int width) {
    const std::uint32_t* index = a.columns.index.data();
    const std::uint32_t* weight = a.columns.weight.data();
    const std::uint8_t* pixel = a.row;
    std::uint32_t carry[4] = {0, 0, 0, 0};
    int x = 0;
    for (int j = 0; j < a.outputWidth; ++j) {
        std::uint32_t sum[4] = {carry[0], carry[1], carry[2], carry[3]};
        carry[0] = carry[1] = carry[2] = carry[3] = 0;
        for (; x < width && index[x] == static_cast<std::uint32_t>(j); ++x) {
            const std::uint8_t* p = pixel + 4 * x;
            std::uint32_t value[4] = {p[0], p[1], p[2], p[3]};
            if (a.premultiply && value[3] != 255) {
                for (int c = 0; c < 3; ++c) value[c] = premultiplied(value[c], value[3]);
            }
            const std::uint32_t w = weight[x];
            for (int c = 0; c < 4; ++c) sum[c] += value[c] * w;
            if (w != kWeight) {
                for (int c = 0; c < 4; ++c) carry[c] = value[c] * (kWeight - w);
            }
        }
        std::memcpy(a.across + 4 * j, sum, sizeof sum);
    }
}

void addDown(const std::uint32_t* __restrict across, std::uint32_t* __restrict into, std::uint32_t weight,
             int count) {
    if (weight == 0) return;
    for (int i = 0; i < count; ++i) into[i] += across[i] * weight;
}

void writeRow(const Averaging& a, int y) {
    std::uint8_t* line = a.out->scanLine(y);
    const float rowShare = 1.0f / static_cast<float>(a.rows.total[static_cast<std::size_t>(y)]);
    const float* columnShare = a.columnShare.data();
    for (int x = 0; x < a.outputWidth; ++x) {
        const float share = rowShare * columnShare[x];
        const std::uint32_t* sum = a.current + 4 * x;
        for (int c = 0; c < 4; ++c) {
            line[4 * x + c] = static_cast<std::uint8_t>(std::min(255.0f, static_cast<float>(sum[c]) * share + 0.5f));
        }
    }
}

// Reads every row and sums it into the output rows it covers, writing each output row once
// no later source row adds to it. False when the file breaks off or is damaged.
bool readRows(Png& p, const Averaging& a, int width, int height, int outputHeight) {
    if (setjmp(png_jmpbuf(p.png))) return false;
    const std::size_t outputValues = 4 * static_cast<std::size_t>(a.outputWidth);
    std::uint32_t* current = a.current;
    std::uint32_t* next = a.next;
    int at = 0;
    for (int y = 0; y < height; ++y) {
        png_read_row(p.png, a.row, nullptr);
        const int target = static_cast<int>(a.rows.index[static_cast<std::size_t>(y)]);
        while (at < target) {
            Averaging done = a;
            done.current = current;
            writeRow(done, at++);
            std::swap(current, next);
            std::memset(next, 0, sizeof(std::uint32_t) * outputValues);
        }
        sumAcross(a, width);
        const std::uint32_t w = a.rows.weight[static_cast<std::size_t>(y)];
        addDown(a.across, current, w, static_cast<int>(outputValues));
        addDown(a.across, next, kWeight - w, static_cast<int>(outputValues));
    }
    for (; at < outputHeight; ++at) {
        Averaging done = a;
        done.current = current;
        writeRow(done, at);
        std::swap(current, next);
        std::memset(next, 0, sizeof(std::uint32_t) * outputValues);
    }
    return true;
}

}  // namespace

namespace {

// What a decode keeps of the file: how many of its top rows, and how far they may shrink.
struct Part {
    std::optional<int> rows;  // all of them when absent
    bool atOwnSize = false;   // rows that fit the limit are decoded as they are
};

QImage decodeShrunk(const std::filesystem::path& file, int limit, Part part) {
    Png p;
    p.file = std::fopen(file.c_str(), "rb");
    if (!p.file) return {};
    std::uint8_t signature[8];
    if (std::fread(signature, 1, sizeof signature, p.file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        return {};
    }
    p.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!p.png) return {};
    p.info = png_create_info_struct(p.png);
    if (!p.info) return {};
    png_set_sig_bytes(p.png, sizeof signature);

    Header header;
    if (!readHeader(p, header)) return {};
    if (limit < 1) return {};
    const int height = std::clamp(part.rows.value_or(header.height), 1, header.height);
    const int longest = std::max(header.width, height);
    if (longest <= limit && !part.atOwnSize) return {};
    const double scale = std::min(1.0, static_cast<double>(limit) / longest);
    if (1 / scale > kMostShrinking) return {};
    const int outputWidth = std::max(1, static_cast<int>(std::lround(header.width * scale)));
    const int outputHeight = std::max(1, static_cast<int>(std::lround(height * scale)));

    const Spread columns = spread(header.width, outputWidth);
    const Spread rows = spread(height, outputHeight);
    QImage out(outputWidth, outputHeight,
               header.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull()) return {};
    const std::size_t values = 4 * (static_cast<std::size_t>(outputWidth) + 1);
    std::vector<std::uint8_t> row(4 * static_cast<std::size_t>(header.width));
    std::vector<std::uint32_t> across(values), current(values), next(values);
    std::vector<float> columnShare(static_cast<std::size_t>(outputWidth));
    for (std::size_t x = 0; x < columnShare.size(); ++x) {
        columnShare[x] = 1.0f / static_cast<float>(columns.total[x]);
    }
    const Averaging averaging{columns, rows, columnShare, outputWidth, header.alpha, row.data(),
                              across.data(), current.data(), next.data(), &out};
    if (!readRows(p, averaging, header.width, height, outputHeight)) return {};
    if (header.colorSpace.isValid()) out.setColorSpace(header.colorSpace);
    return out;
}

}  // namespace

QImage downsampledPng(const std::filesystem::path& file, int limit) {
    return decodeShrunk(file, limit, {});
}

QImage downsampledPngTop(const std::filesystem::path& file, int rows, int limit) {
    return decodeShrunk(file, limit, {.rows = rows, .atOwnSize = true});
}

}  // namespace platform
