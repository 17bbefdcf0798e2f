#include "platform/PngEncoder.h"

#include <cstdlib>
#include <random>
#include <vector>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/linux/PngRowFilters.h"

namespace {

using platform::encodePng;
using platform::PngError;
using platform::PngFilter;
using platform::PngOptions;

constexpr PngOptions kCaptureOptions{.compressionLevel = 2, .filter = PngFilter::up};

QImage decode(const std::string& bytes) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                       static_cast<int>(bytes.size()), "PNG");
    return image;
}

testing::AssertionResult samePixels(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) {
        return testing::AssertionFailure()
               << "size " << actual.width() << "×" << actual.height() << ", expected "
               << expected.width() << "×" << expected.height();
    }
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < e.height(); ++y) {
        for (int x = 0; x < e.width(); ++x) {
            if (a.pixel(x, y) != e.pixel(x, y)) {
                return testing::AssertionFailure()
                       << "at " << x << "," << y << ": " << std::hex << a.pixel(x, y)
                       << ", expected " << e.pixel(x, y);
            }
        }
    }
    return testing::AssertionSuccess();
}

// Each pixel a colour of its own, so a swapped channel, a shifted row or a wrong stride shows.
QImage opaquePicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 37 + y) % 256, (y * 53 + x * 3) % 256,
                                      (x * 11 + y * 7 + 128) % 256));
        }
    }
    return image;
}

// Straight alpha that premultiplying would spoil: a fully transparent pixel that keeps its
// colour, a half-transparent one, and a last pixel that is only just not opaque (a scan that
// stops early would take the picture for opaque).
QImage translucentPicture(int width, int height) {
    QImage image = opaquePicture(width, height);
    image.setPixel(0, 0, qRgba(255, 128, 64, 0));
    image.setPixel(width / 2, height / 2, qRgba(200, 100, 50, 128));
    image.setPixel(width - 1, height - 1, qRgba(10, 20, 30, 254));
    return image;
}

// A view of `image` whose rows are further apart than its width: rows must be found through
// bytesPerLine.
QImage withPaddedRows(const QImage& image) {
    const int stride = image.bytesPerLine() + 24;
    auto* buffer = new uchar[static_cast<std::size_t>(stride) * image.height()];
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(buffer + static_cast<std::ptrdiff_t>(y) * stride, image.constScanLine(y),
                    static_cast<std::size_t>(image.bytesPerLine()));
    }
    return QImage(
        buffer, image.width(), image.height(), stride, image.format(),
        [](void* data) { delete[] static_cast<uchar*>(data); }, buffer);
}

struct RoundTripCase {
    const char* name;
    std::function<QImage()> make;
    bool storesAlpha;
};

const RoundTripCase kRoundTripCases[] = {
    // A grab: ARGB32 but opaque everywhere, written as RGB.
    {"opaqueArgb32", [] { return opaquePicture(64, 9); }, false},
    {"rgb32", [] { return opaquePicture(64, 9).convertToFormat(QImage::Format_RGB32); }, false},
    {"translucentArgb32", [] { return translucentPicture(64, 9); }, true},
    // Unpremultiplied the way Qt does it.
    {"translucentPremultiplied",
     [] { return translucentPicture(64, 9).convertToFormat(QImage::Format_ARGB32_Premultiplied); },
     true},
    {"opaquePremultiplied",
     [] { return opaquePicture(64, 9).convertToFormat(QImage::Format_ARGB32_Premultiplied); },
     false},
    {"translucentRgba8888",
     [] { return translucentPicture(64, 9).convertToFormat(QImage::Format_RGBA8888); }, true},
    {"opaqueRgba8888",
     [] { return opaquePicture(64, 9).convertToFormat(QImage::Format_RGBA8888); }, false},
    {"translucentRgba8888Premultiplied",
     [] {
         return translucentPicture(64, 9).convertToFormat(
             QImage::Format_RGBA8888_Premultiplied);
     },
     true},
    // Odd widths: 3-byte rows padded to 4 bytes, and rows of one pixel.
    {"rgb888OddWidth",
     [] { return opaquePicture(37, 5).convertToFormat(QImage::Format_RGB888); }, false},
    {"translucentOddWidth", [] { return translucentPicture(37, 5); }, true},
    {"onePixel",
     [] {
         QImage image(1, 1, QImage::Format_ARGB32);
         image.setPixel(0, 0, qRgba(200, 100, 50, 128));
         return image;
     },
     true},
    {"paddedRows", [] { return withPaddedRows(translucentPicture(37, 5)); }, true},
    // Formats converted one row at a time.
    {"indexed8",
     [] { return opaquePicture(37, 5).convertToFormat(QImage::Format_Indexed8); }, false},
    {"rgb16", [] { return opaquePicture(37, 5).convertToFormat(QImage::Format_RGB16); }, false},
    {"translucentRgba64",
     [] { return translucentPicture(37, 5).convertToFormat(QImage::Format_RGBA64); }, true},
    {"opaqueRgba64",
     [] { return opaquePicture(37, 5).convertToFormat(QImage::Format_RGBA64); }, false},
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class PngEncoderRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PngEncoderRoundTripTest, DecodesToTheSamePixels) {
    const QImage image = GetParam().make();
    const auto bytes = encodePng(image, kCaptureOptions);
    ASSERT_TRUE(bytes.has_value()) << platform::describe(bytes.error());

    const QImage decoded = decode(*bytes);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.hasAlphaChannel(), GetParam().storesAlpha);
    // Straight alpha comes back as it went in; premultiplied and other formats as Qt
    // converts them to straight ARGB32.
    EXPECT_TRUE(samePixels(decoded, image));
}

INSTANTIATE_TEST_SUITE_P(Formats, PngEncoderRoundTripTest, testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngEncoderTest, EveryFilterAndLevelRoundTrips) {
    const QImage image = translucentPicture(37, 5);
    for (const PngFilter filter : {PngFilter::none, PngFilter::sub, PngFilter::up,
                                   PngFilter::average, PngFilter::paeth, PngFilter::adaptive}) {
        for (const int level : {0, 1, 9}) {
            SCOPED_TRACE(testing::Message()
                         << "filter " << static_cast<int>(filter) << ", level " << level);
            const auto bytes = encodePng(image, {.compressionLevel = level, .filter = filter});
            ASSERT_TRUE(bytes.has_value());
            EXPECT_TRUE(samePixels(decode(*bytes), image));
        }
    }
}

// Rows wider than zlib's 32 KiB window, all alike: only the "up" filter lets zlib see that
// each repeats the one above, and only a compression level above 0 shrinks anything. So the
// sizes show whether both settings reached the encoder.
TEST(PngEncoderTest, FilterAndLevelReachTheEncoder) {
    constexpr int kWidth = 20000;
    constexpr int kHeight = 8;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::uint32_t state = 1;
    auto* first = reinterpret_cast<QRgb*>(image.scanLine(0));
    for (int x = 0; x < kWidth; ++x) {
        state = state * 1664525u + 1013904223u;
        first[x] = 0xFF000000u | (state >> 8);
    }
    for (int y = 1; y < kHeight; ++y) {
        std::memcpy(image.scanLine(y), first, static_cast<std::size_t>(kWidth) * 4);
    }
    const std::size_t raw = std::size_t{kWidth} * kHeight * 3;

    const auto stored = encodePng(image, {.compressionLevel = 0, .filter = PngFilter::none});
    const auto unfiltered = encodePng(image, {.compressionLevel = 2, .filter = PngFilter::none});
    const auto up = encodePng(image, {.compressionLevel = 2, .filter = PngFilter::up});
    ASSERT_TRUE(stored && unfiltered && up);
    EXPECT_GT(stored->size(), raw);
    EXPECT_GT(unfiltered->size(), raw * 3 / 4);
    EXPECT_LT(up->size(), raw / 4);
    EXPECT_TRUE(samePixels(decode(*up), image));
}

TEST(PngEncoderTest, WritesThePhysicalResolutionWhenGiven) {
    const QImage image = opaquePicture(5, 3);
    PngOptions options = kCaptureOptions;
    options.pixelsPerMeter = 5669;  // 144 DPI
    const auto withResolution = encodePng(image, options);
    ASSERT_TRUE(withResolution.has_value());
    const QImage decoded = decode(*withResolution);
    EXPECT_EQ(decoded.dotsPerMeterX(), 5669);
    EXPECT_EQ(decoded.dotsPerMeterY(), 5669);

    const auto without = encodePng(image, kCaptureOptions);
    ASSERT_TRUE(without.has_value());
    EXPECT_EQ(without->find("pHYs"), std::string::npos);
}

// libpng's own limit is a million rows; a stitched scrolling capture may be taller. (Qt's
// reader keeps that limit, so the header is read here instead.)
TEST(PngEncoderTest, WritesPicturesTallerThanAMillionRows) {
    constexpr int kHeight = 1'000'003;
    QImage image(2, kHeight, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    const auto bytes = encodePng(image, kCaptureOptions);
    ASSERT_TRUE(bytes.has_value());
    // The signature, then IHDR's length and type, then its width and height (big-endian).
    ASSERT_GT(bytes->size(), 24u);
    const auto be32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<unsigned char>((*bytes)[at + i]);
        }
        return value;
    };
    EXPECT_EQ(bytes->substr(12, 4), "IHDR");
    EXPECT_EQ(be32(16), 2u);
    EXPECT_EQ(be32(20), static_cast<std::uint32_t>(kHeight));
}

// The IDAT chunks' data joined, as a zlib decoder reads them.
std::string idatStream(const std::string& png) {
    std::string stream;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            length = length << 8 | static_cast<unsigned char>(png[at + i]);
        }
        if (png.compare(at + 4, 4, "IDAT") == 0) stream += png.substr(at + 8, length);
        at += 12 + length;
    }
    return stream;
}

// zlib's own check of the joined bands: one stream, its end where the data ends, and the
// Adler-32 at its end right (a decoder that skips the checksum would miss a wrong one).
testing::AssertionResult isOneZlibStream(const std::string& png, std::size_t inflatedSize) {
    const std::string stream = idatStream(png);
    std::string out(inflatedSize + 1, '\0');
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    const std::size_t left = z.avail_in;
    inflateEnd(&z);
    if (status != Z_STREAM_END) return testing::AssertionFailure() << "inflate gave " << status;
    if (left != 0) return testing::AssertionFailure() << left << " bytes after the stream's end";
    if (produced != inflatedSize) {
        return testing::AssertionFailure() << produced << " bytes, expected " << inflatedSize;
    }
    return testing::AssertionSuccess();
}

// The rows are deflated in bands that are joined into one stream: every band boundary, the
// heights around a band's size and the filters that look at the row above must survive.
TEST(PngEncoderTest, BandedRowsRoundTripAtEveryBandBoundary) {
    constexpr int kBand = 8;
    for (const int height : {1, 2, kBand - 1, kBand, kBand + 1, 3 * kBand + 1}) {
        for (const bool alpha : {false, true}) {
            for (const PngFilter filter : {PngFilter::up, PngFilter::paeth, PngFilter::adaptive}) {
                SCOPED_TRACE(testing::Message() << "height " << height << ", alpha " << alpha
                                                << ", filter " << static_cast<int>(filter));
                const QImage image =
                    alpha ? translucentPicture(37, height) : opaquePicture(37, height);
                const auto bytes = encodePng(
                    image, {.compressionLevel = 6, .filter = filter, .rowsPerBand = kBand});
                ASSERT_TRUE(bytes.has_value());
                EXPECT_TRUE(samePixels(decode(*bytes), image));
                EXPECT_TRUE(isOneZlibStream(*bytes, std::size_t(height) * (37 * (alpha ? 4 : 3) + 1)));
            }
        }
    }
}

// Left to pick its own bands, a screen-sized picture is split on several cores.
TEST(PngEncoderTest, AScreenSizedPictureRoundTripsInItsOwnBands) {
    const QImage image = opaquePicture(1500, 997);
    for (const int level : {0, 2, 6}) {
        SCOPED_TRACE(level);
        const auto bytes = encodePng(image, {.compressionLevel = level, .filter = PngFilter::adaptive});
        ASSERT_TRUE(bytes.has_value());
        EXPECT_TRUE(samePixels(decode(*bytes), image));
        EXPECT_TRUE(isOneZlibStream(*bytes, std::size_t(997) * (1500 * 3 + 1)));
    }
}

// The format's own definition of each filter, one byte at a time.
int referencePaeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

unsigned char referenceFiltered(platform::png::FilterType type, const std::vector<unsigned char>& row,
                                const std::vector<unsigned char>& above, std::size_t i,
                                std::size_t bpp) {
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = above[i];
    const int c = i >= bpp ? above[i - bpp] : 0;
    int predicted = 0;
    switch (type) {
    case platform::png::kNone: predicted = 0; break;
    case platform::png::kSub: predicted = a; break;
    case platform::png::kUp: predicted = b; break;
    case platform::png::kAverage: predicted = (a + b) / 2; break;
    case platform::png::kPaeth: predicted = referencePaeth(a, b, c); break;
    }
    return static_cast<unsigned char>(row[i] - predicted);
}

// The filters work on many bytes at once: every filter, at both pixel sizes and at lengths on
// and around the edges of those blocks, gives the defined bytes and their cost (the sum of the
// bytes read as signed, without signs). Random rows reach every branch of the Paeth predictor
// and every rounding of the average.
TEST(PngEncoderTest, RowFiltersGiveTheDefinedBytesAndCost) {
    using platform::png::FilterType;
    std::mt19937 random(17);
    for (const std::size_t bpp : {std::size_t{3}, std::size_t{4}}) {
        for (const std::size_t length : {1, 3, 4, 15, 16, 17, 19, 32, 33, 47, 100}) {
            for (int type = 0; type < 5; ++type) {
                SCOPED_TRACE(testing::Message()
                             << "bpp " << bpp << ", length " << length << ", filter " << type);
                for (int sample = 0; sample < 20; ++sample) {
                    std::vector<unsigned char> row(length), above(length), out(length);
                    for (std::size_t i = 0; i < length; ++i) {
                        row[i] = static_cast<unsigned char>(random());
                        above[i] = static_cast<unsigned char>(random());
                    }
                    const std::uint64_t cost = platform::png::filterRow(
                        static_cast<FilterType>(type), row.data(), above.data(), length, bpp,
                        out.data());
                    std::uint64_t expectedCost = 0;
                    for (std::size_t i = 0; i < length; ++i) {
                        const unsigned char expected =
                            referenceFiltered(static_cast<FilterType>(type), row, above, i, bpp);
                        ASSERT_EQ(out[i], expected) << "byte " << i;
                        expectedCost += static_cast<std::uint64_t>(
                            std::abs(static_cast<int>(static_cast<signed char>(expected))));
                    }
                    EXPECT_EQ(cost, expectedCost);
                }
            }
        }
    }
}

struct ErrorCase {
    const char* name;
    QImage image;
    PngOptions options;
    PngError expected;
};

TEST(PngEncoderTest, RefusesWhatItCannotWrite) {
    const QImage image = opaquePicture(4, 4);
    const ErrorCase cases[] = {
        {"null image", QImage(), kCaptureOptions, PngError::NullImage},
        {"level below 0", image, {.compressionLevel = -1}, PngError::InvalidOptions},
        {"level above 9", image, {.compressionLevel = 10}, PngError::InvalidOptions},
        {"negative resolution", image, {.pixelsPerMeter = -1}, PngError::InvalidOptions},
        {"negative band", image, {.rowsPerBand = -1}, PngError::InvalidOptions},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = encodePng(c.image, c.options);
        ASSERT_FALSE(bytes.has_value());
        EXPECT_EQ(bytes.error(), c.expected);
    }
}

}  // namespace
