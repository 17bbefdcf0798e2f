// PNG encoding with zlib, the rows deflated in bands on several cores. Each band but the last
// ends on a sync flush, which leaves its deflate data byte-aligned and open, so the bands
// written one after the other form one valid zlib stream; their checksums are joined with
// adler32_combine. A band restarts zlib's window, which costs a few hundred bytes per band.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <QImage>

#include <zlib.h>

#include "foundation/Log.h"
#include "foundation/Parallel.h"
#include "platform/PngEncoder.h"
#include "platform/linux/PngRowFilters.h"

namespace platform {

namespace {

// How the picture's rows become the file's bytes.
struct Plan {
    bool alpha = false;  // the file is RGBA, else RGB
    // The format of the rows packed into the file's bytes: the picture's own, or the one each
    // row is converted to first (Qt's conversion, so premultiplied alpha comes back as Qt does
    // it).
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

// Packs the picture's rows into the file's R G B or R G B A bytes. One per thread.
class RowPacker {
public:
    RowPacker(const QImage& image, const Plan& plan) : m_image(image), m_plan(plan) {}

    // False when a row couldn't be converted (out of memory).
    bool pack(int y, uchar* out) {
        const uchar* in = nullptr;
        if (m_plan.convertRows) {
            m_row = rowOf(m_image, y).convertToFormat(m_plan.rowFormat);
            if (m_row.isNull()) {
                return false;
            }
            in = m_row.constBits();
        } else {
            in = m_image.constScanLine(y);
        }
        const int width = m_image.width();
        switch (m_plan.rowFormat) {
        case QImage::Format_RGB888:
            std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
            return true;
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            packBytes(in, out, width);
            return true;
        default:
            packWords(in, out, width);
            return true;
        }
    }

private:
    // R G B A bytes in.
    void packBytes(const uchar* in, uchar* out, int width) const {
        if (m_plan.alpha) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
            return;
        }
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }

    // Native 0xAARRGGBB words in.
    void packWords(const uchar* in, uchar* out, int width) const {
        if (m_plan.alpha) {
            for (int x = 0; x < width; ++x, out += 4) {
                QRgb pixel;
                std::memcpy(&pixel, in + 4 * x, sizeof pixel);
                out[0] = static_cast<uchar>(qRed(pixel));
                out[1] = static_cast<uchar>(qGreen(pixel));
                out[2] = static_cast<uchar>(qBlue(pixel));
                out[3] = static_cast<uchar>(qAlpha(pixel));
            }
            return;
        }
        for (int x = 0; x < width; ++x, out += 3) {
            QRgb pixel;
            std::memcpy(&pixel, in + 4 * x, sizeof pixel);
            out[0] = static_cast<uchar>(qRed(pixel));
            out[1] = static_cast<uchar>(qGreen(pixel));
            out[2] = static_cast<uchar>(qBlue(pixel));
        }
    }

    const QImage& m_image;
    Plan m_plan;
    QImage m_row;
};

using png::FilterType;
using png::filterRow;
using png::kAverage;
using png::kNone;
using png::kPaeth;
using png::kSub;
using png::kUp;

FilterType fixedFilter(PngFilter filter) {
    switch (filter) {
    case PngFilter::none:
        return kNone;
    case PngFilter::sub:
        return kSub;
    case PngFilter::up:
        return kUp;
    case PngFilter::average:
        return kAverage;
    case PngFilter::paeth:
        return kPaeth;
    case PngFilter::adaptive:
        break;
    }
    return kPaeth;
}

// The common part of every band: the picture, its plan and the options.
struct Job {
    const QImage& image;
    Plan plan;
    PngOptions options;
    std::size_t bpp = 3;       // bytes per pixel in the file
    std::size_t rowBytes = 0;  // filtered bytes of a row, without its type byte
};

// One band's deflate data and the Adler-32 of what it compressed.
struct Band {
    int first = 0;
    int end = 0;  // one past the last row
    std::string deflated;
    uLong adler = 1;
    uLong inputLength = 0;
    bool ok = false;
};

// Appends what `stream` has produced so far from `buffer` to `out`.
bool drain(z_stream& stream, std::vector<uchar>& buffer, std::string& out, int flush) {
    do {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        const int status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR) {
            return false;
        }
        out.append(reinterpret_cast<const char*>(buffer.data()),
                   buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
    return true;
}

// Filters rows for one band, each with the filter the options ask for (or, adaptive, the one
// whose bytes look smallest); a row comes out with its type byte in front, as zlib is fed it.
class RowFilterer {
public:
    explicit RowFilterer(const Job& job) : m_job(job) {
        for (std::size_t i = 0; i < m_filtered.size(); ++i) {
            if (adaptive() || i == fixedFilter(job.options.filter)) {
                m_filtered[i].resize(job.rowBytes + 1);
                m_filtered[i][0] = static_cast<uchar>(i);
            }
        }
    }

    // `row` filtered against `above`: rowBytes + 1 bytes, valid until the next call.
    const uchar* filter(const uchar* row, const uchar* above) {
        const std::size_t length = m_job.rowBytes;
        FilterType type = fixedFilter(m_job.options.filter);
        if (!adaptive()) {
            filterRow(type, row, above, length, m_job.bpp, m_filtered[type].data() + 1);
            return m_filtered[type].data();
        }
        // A row the same as the one above is all zeros under "up", which nothing beats.
        std::uint64_t best = filterRow(kUp, row, above, length, m_job.bpp, m_filtered[kUp].data() + 1);
        type = kUp;
        if (best == 0) {
            return m_filtered[kUp].data();
        }
        for (const FilterType candidate : {kNone, kSub, kAverage, kPaeth}) {
            const std::uint64_t score =
                filterRow(candidate, row, above, length, m_job.bpp, m_filtered[candidate].data() + 1);
            // Ties go to the earlier type, as when the five are tried in order.
            if (score < best || (score == best && candidate < type)) {
                best = score;
                type = candidate;
            }
        }
        return m_filtered[type].data();
    }

private:
    bool adaptive() const { return m_job.options.filter == PngFilter::adaptive; }

    const Job& m_job;
    std::array<std::vector<uchar>, 5> m_filtered;
};

// Filters and deflates the rows of `band` as raw deflate data, ending on a sync flush, or on
// the stream's end for the last band.
void deflateBand(const Job& job, Band& band, bool last) noexcept {
    try {
        z_stream stream{};
        if (deflateInit2(&stream, job.options.compressionLevel, Z_DEFLATED, -15, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            return;
        }
        struct End {
            z_stream& stream;
            ~End() { deflateEnd(&stream); }
        } end{stream};
        RowPacker packer(job.image, job.plan);
        RowFilterer filterer(job);
        const std::size_t length = job.rowBytes;
        std::vector<uchar> above(length, 0);
        std::vector<uchar> row(length);
        std::vector<uchar> buffer(std::size_t{1} << 16);
        bool ok = band.first == 0 || packer.pack(band.first - 1, above.data());
        for (int y = band.first; ok && y < band.end; ++y) {
            if (!packer.pack(y, row.data())) {
                ok = false;
                break;
            }
            const uchar* chosen = filterer.filter(row.data(), above.data());
            band.adler = adler32(band.adler, chosen, static_cast<uInt>(length + 1));
            band.inputLength += static_cast<uLong>(length + 1);
            stream.next_in = const_cast<uchar*>(chosen);
            stream.avail_in = static_cast<uInt>(length + 1);
            ok = drain(stream, buffer, band.deflated, Z_NO_FLUSH);
            std::swap(above, row);
        }
        band.ok = ok && drain(stream, buffer, band.deflated, last ? Z_FINISH : Z_SYNC_FLUSH);
    } catch (const std::bad_alloc&) {
        band.ok = false;
    }
}

// About half a megabyte of rows per band, and enough bands to keep every core busy.
int rowsPerBand(const Job& job, int threads) {
    if (job.options.rowsPerBand > 0) {
        return job.options.rowsPerBand;
    }
    constexpr std::size_t kBandBytes = std::size_t{512} << 10;
    const int height = job.image.height();
    const int bySize = static_cast<int>(std::max<std::size_t>(1, kBandBytes / (job.rowBytes + 1)));
    const int byThreads = (height + 4 * threads - 1) / (4 * threads);
    return std::max(bySize, byThreads);
}

// Runs every band, on up to `threads` threads (this one among them).
void deflateBands(const Job& job, std::vector<Band>& bands, int threads) {
    foundation::runInParallel(bands.size(), threads,
                              [&](std::size_t i) { deflateBand(job, bands[i], i + 1 == bands.size()); });
}

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void appendChunk(std::string& out, const char* type, const char* data, std::size_t length) {
    appendBigEndian(out, static_cast<std::uint32_t>(length));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(data, length);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                            static_cast<uInt>(length + 4));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// zlib's two header bytes, with the level hint its own deflate would write.
std::string zlibHeader(int level) {
    const int levelHint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int cmf = 0x78;  // deflate, 32 KiB window
    int flg = levelHint << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {static_cast<char>(cmf), static_cast<char>(flg)};
}

std::expected<std::string, PngError> assemble(const Job& job, std::vector<Band>& bands) {
    std::string idat = zlibHeader(job.options.compressionLevel);
    uLong adler = 1;
    for (Band& band : bands) {
        idat += band.deflated;
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.inputLength));
        std::string().swap(band.deflated);
    }
    appendBigEndian(idat, static_cast<std::uint32_t>(adler));

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(job.image.width()));
    appendBigEndian(header, static_cast<std::uint32_t>(job.image.height()));
    header += {8, static_cast<char>(job.plan.alpha ? 6 : 2), 0, 0, 0};
    out.reserve(idat.size() + idat.size() / 100000 * 12 + 128);
    appendChunk(out, "IHDR", header.data(), header.size());
    if (job.options.pixelsPerMeter > 0) {
        std::string physical;
        appendBigEndian(physical, static_cast<std::uint32_t>(job.options.pixelsPerMeter));
        appendBigEndian(physical, static_cast<std::uint32_t>(job.options.pixelsPerMeter));
        physical.push_back(1);  // the unit is the metre
        appendChunk(out, "pHYs", physical.data(), physical.size());
    }
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    for (std::size_t at = 0; at < idat.size(); at += kChunkBytes) {
        appendChunk(out, "IDAT", idat.data() + at, std::min(kChunkBytes, idat.size() - at));
    }
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace

std::expected<std::string, PngError> encodePng(const QImage& image, const PngOptions& options) {
    if (image.isNull()) {
        return std::unexpected(PngError::NullImage);
    }
    if (options.compressionLevel < 0 || options.compressionLevel > 9 ||
        options.pixelsPerMeter < 0 || options.rowsPerBand < 0) {
        return std::unexpected(PngError::InvalidOptions);
    }
    try {
        Job job{.image = image, .plan = planFor(image), .options = options};
        job.bpp = job.plan.alpha ? 4 : 3;
        job.rowBytes = static_cast<std::size_t>(image.width()) * job.bpp;
        const int threads = foundation::pictureThreads();
        const int bandRows = rowsPerBand(job, threads);
        std::vector<Band> bands;
        for (int first = 0; first < image.height(); first += bandRows) {
            bands.push_back({.first = first, .end = std::min(image.height(), first + bandRows)});
        }
        deflateBands(job, bands, threads);
        if (!std::ranges::all_of(bands, &Band::ok)) {
            foundation::log::notice("PNG encoding failed: a band couldn't be compressed");
            return std::unexpected(PngError::EncodeFailed);
        }
        return assemble(job, bands);
    } catch (const std::bad_alloc&) {
        foundation::log::notice("PNG encoding failed: out of memory");
        return std::unexpected(PngError::EncodeFailed);
    }
}

}  // namespace platform
