#include "platform/linux/QtImageCodec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QTransform>
#include <gtest/gtest.h>

#include "platform/fake/FakeImageCodec.h"
#include "support/TempStorage.h"
#include "TinyGif.h"

namespace {

namespace fs = std::filesystem;
using platform::EncodeOptions;
using platform::ImageCodecError;
using platform::ImageFormat;


// Four quadrants of distinct colours, so a turned or mirrored result shows.
QImage quadrants(int width, int height, bool alpha = false) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            QColor colour = !bottom ? (right ? QColor(0, 200, 0) : QColor(220, 0, 0))
                                    : (right ? QColor(240, 240, 240) : QColor(0, 0, 200));
            if (alpha && bottom && right) colour.setAlpha(0);
            image.setPixelColor(x, y, colour);
        }
    }
    return image;
}

void expectSamePicture(const QImage& actual, const QImage& expected, int tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    // Sample the middle of each quadrant: lossy codecs blur the edges between them.
    for (const auto& [fx, fy] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        const int x = static_cast<int>(fx * expected.width());
        const int y = static_cast<int>(fy * expected.height());
        const QColor a = actual.pixelColor(x, y);
        const QColor e = expected.pixelColor(x, y);
        SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
        EXPECT_NEAR(a.alpha(), e.alpha(), tolerance);
        if (e.alpha() == 0) continue;
        EXPECT_NEAR(a.red(), e.red(), tolerance);
        EXPECT_NEAR(a.green(), e.green(), tolerance);
        EXPECT_NEAR(a.blue(), e.blue(), tolerance);
    }
}

class QtImageCodecTest : public testing_support::TempStorage {
protected:
    fs::path saved(const QImage& image, const char* name, const char* format) {
        const fs::path path = root() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
        return path;
    }
    QImage decodedFile(const fs::path& path) {
        auto image = m_codec.decode(readFile(path));
        EXPECT_TRUE(image) << path;
        return image.value_or(QImage());
    }

    platform::QtImageCodec m_codec;
};

TEST_F(QtImageCodecTest, FormatIsReadFromContentNotExtension) {
    const fs::path png = saved(quadrants(8, 8), "png-named.jpg", "PNG");
    const fs::path jpeg = saved(quadrants(8, 8), "jpeg-named.png", "JPEG");
    const fs::path bmp = saved(quadrants(8, 8), "picture.png", "BMP");
    writeFile(root() / "tiny.png", kTinyGif);
    writeFile(root() / "notes.png", "just some text, not a picture");
    ASSERT_TRUE(m_codec.reencode(png, root() / "photo.jpg", ImageFormat::heic, {}));

    struct Case {
        const char* name;
        fs::path file;
        std::optional<ImageFormat> format;
    };
    const Case cases[] = {
        {"PNG", png, ImageFormat::png},
        {"JPEG", jpeg, ImageFormat::jpeg},
        {"GIF", root() / "tiny.png", ImageFormat::gif},
        {"HEIC", root() / "photo.jpg", ImageFormat::heic},
        {"readable but no case of ours", bmp, ImageFormat::other},
        {"text", root() / "notes.png", std::nullopt},
        {"missing", root() / "missing.png", std::nullopt},
        {"folder", root(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_codec.formatOfFile(c.file), c.format);
    }
}

TEST_F(QtImageCodecTest, ReencodesBetweenFormatsKeepingThePicture) {
    struct Case {
        const char* name;
        ImageFormat from;
        ImageFormat to;
        bool alpha;
        int tolerance;
    };
    const Case cases[] = {
        {"PNG to JPEG", ImageFormat::png, ImageFormat::jpeg, false, 12},
        {"JPEG to PNG", ImageFormat::jpeg, ImageFormat::png, false, 12},
        {"PNG with alpha to PNG", ImageFormat::png, ImageFormat::png, true, 0},
        {"PNG to HEIC", ImageFormat::png, ImageFormat::heic, false, 16},
        // Odd sizes and transparency must survive the HEVC encoder's 4:2:0 blocks.
        {"PNG with alpha to HEIC", ImageFormat::png, ImageFormat::heic, true, 16},
        {"HEIC to PNG", ImageFormat::heic, ImageFormat::png, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage original = quadrants(33, 17, c.alpha);
        fs::path source = saved(original, "source.png", "PNG");
        if (c.from == ImageFormat::jpeg) source = saved(original, "source.jpg", "JPEG");
        if (c.from == ImageFormat::heic) {
            ASSERT_TRUE(m_codec.reencode(source, root() / "source.heic", ImageFormat::heic, {}));
            source = root() / "source.heic";
        }
        const fs::path destination = root() / "out";

        auto result = m_codec.reencode(source, destination, c.to, EncodeOptions{.lossyQuality = 0.85});

        ASSERT_TRUE(result) << platform::describe(result.error());
        EXPECT_EQ(m_codec.formatOfFile(destination), c.to);
        expectSamePicture(decodedFile(destination), original, c.tolerance);
    }
}

// JPEG has no transparency: what was clear reads white, as on a page, never black.
TEST_F(QtImageCodecTest, AClearPartOfAPictureTurnsWhiteInAJpeg) {
    QImage original = quadrants(33, 17, true);
    const fs::path destination = root() / "out.jpg";
    ASSERT_TRUE(m_codec.reencode(saved(original, "source.png", "PNG"), destination,
                                 ImageFormat::jpeg, {.lossyQuality = 0.85}));
    QImage expected = original.convertToFormat(QImage::Format_ARGB32);
    for (int y = expected.height() / 2; y < expected.height(); ++y)
        for (int x = expected.width() / 2; x < expected.width(); ++x)
            expected.setPixelColor(x, y, Qt::white);
    expectSamePicture(decodedFile(destination), expected, 12);
}

TEST_F(QtImageCodecTest, LossyQualityIsApplied) {
    QImage noisy(64, 64, QImage::Format_RGB32);
    std::srand(7);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) noisy.setPixel(x, y, static_cast<QRgb>(std::rand()));
    }
    const fs::path source = saved(noisy, "noisy.png", "PNG");
    for (ImageFormat format : {ImageFormat::jpeg, ImageFormat::heic}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::uintmax_t sizes[3] = {};
        int i = 0;
        for (double quality : {0.1, 0.85, 1.0}) {
            const fs::path out = root() / ("q" + std::to_string(i));
            ASSERT_TRUE(m_codec.reencode(source, out, format, {.lossyQuality = quality}));
            sizes[i++] = fs::file_size(out);
        }
        EXPECT_LT(sizes[0], sizes[1]);
        EXPECT_LT(sizes[1], sizes[2]);
    }
}

TEST_F(QtImageCodecTest, FailuresLeaveTheDestinationAsItWas) {
    const fs::path picture = saved(quadrants(8, 8), "picture.png", "PNG");
    writeFile(root() / "notes.txt", "not a picture");
    writeFile(root() / "existing.png", "old content");
    writeFile(root() / "blocker", "a file where a folder should be");

    struct Case {
        const char* name;
        fs::path source;
        fs::path destination;
        ImageFormat format;
        ImageCodecError error;
    };
    const Case cases[] = {
        {"unreadable source", root() / "notes.txt", root() / "existing.png", ImageFormat::png,
         ImageCodecError::Unreadable},
        {"missing source", root() / "missing.png", root() / "existing.png", ImageFormat::png,
         ImageCodecError::Unreadable},
        {"no GIF encoder", picture, root() / "existing.png", ImageFormat::gif,
         ImageCodecError::EncoderUnavailable},
        {"no encoder for other", picture, root() / "existing.png", ImageFormat::other,
         ImageCodecError::EncoderUnavailable},
        {"destination can't be created", picture, root() / "blocker" / "out.png", ImageFormat::png,
         ImageCodecError::WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = m_codec.reencode(c.source, c.destination, c.format, {});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(readFile(root() / "existing.png"), "old content");
        EXPECT_FALSE(fs::exists(root() / "blocker" / "out.png"));
    }
}

// Smooth colour ramps with a hard-edged block, so both the averaging and the edges show.
QImage ramps(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool block = x > width / 3 && x < width / 2 && y > height / 4 && y < height / 2;
            QColor colour = block ? QColor(250, 10, 40)
                                  : QColor(255 * x / width, 255 * y / height, 128);
            if (alpha) colour.setAlpha(x < width / 4 ? 0 : 60 + 195 * y / height);
            image.setPixelColor(x, y, colour);
        }
    }
    return image;
}

// The largest difference of any channel (premultiplied) between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            for (int shift : {0, 8, 16, 24}) {
                largest = std::max(largest, std::abs(int((l[x] >> shift) & 0xFF) - int((r[x] >> shift) & 0xFF)));
            }
        }
    }
    return largest;
}

TEST_F(QtImageCodecTest, ShrunkPngsAverageWhatEachPixelCovers) {
    QImage palette = ramps(400, 300, false).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    struct Case {
        const char* name;
        QImage picture;
        int limit;
    };
    const Case cases[] = {
        {"opaque, odd factor", ramps(1000, 700, false), 333},
        {"translucent", ramps(900, 600, true), 450},
        {"one-bit palette", palette, 150},
        {"tall", ramps(120, 1700, false), 200},
        {"sixteen-bit grey", ramps(500, 400, false).convertToFormat(QImage::Format_Grayscale16), 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = saved(c.picture, "picture.png", "PNG");
        const auto shrunk = m_codec.downsampledImage(file, c.limit);
        ASSERT_TRUE(shrunk.has_value());
        const QImage full = decodedFile(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage expected = full.scaled(shrunk->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(std::max(shrunk->width(), shrunk->height()), c.limit);
        EXPECT_EQ(shrunk->hasAlphaChannel(), c.picture.hasAlphaChannel());
        // The same average up to where the two filters weigh the pixels at an edge.
        EXPECT_LE(largestDifference(*shrunk, expected), 40);
        // Inside the block, where every covered pixel is alike, the block's colour.
        const QImage middle = shrunk->copy(shrunk->width() * 5 / 12, shrunk->height() * 3 / 8, 1, 1);
        EXPECT_LE(largestDifference(middle, full.copy(full.width() * 5 / 12, full.height() * 3 / 8, 1, 1)), 3);
    }
}

TEST_F(QtImageCodecTest, HeicPicturesHaveASizeAndAPreview) {
    const QImage original = quadrants(64, 48);
    const fs::path heic = root() / "photo.heic";
    ASSERT_TRUE(m_codec.reencode(saved(original, "a.png", "PNG"), heic, ImageFormat::heic, {}));
    EXPECT_EQ(m_codec.pixelSize(heic), (platform::PicturePixelSize{QSize(64, 48), QSize(64, 48)}));
    const auto shrunk = m_codec.downsampledImage(heic, 32);
    ASSERT_TRUE(shrunk.has_value());
    expectSamePicture(*shrunk, original.scaled(32, 24), 16);
}

// A JPEG of `picture` whose Exif orientation says to turn it a quarter clockwise (6): an
// APP1 segment with that one tag, right after the start marker.
std::string turnedJpeg(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPEG"));
    static constexpr unsigned char kExif[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,                 // APP1, 34 bytes
        'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,                     // TIFF, first IFD at 8
        0x01, 0x00,                                                       // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // orientation 6
        0x00, 0x00, 0x00, 0x00};                                          // no next IFD
    bytes.insert(2, reinterpret_cast<const char*>(kExif), sizeof kExif);
    return bytes.toStdString();
}

TEST_F(QtImageCodecTest, ATurnedJpegIsSizedAndShrunkUpright) {
    const fs::path path = root() / "turned.jpg";
    writeFile(path, turnedJpeg(quadrants(60, 40)));
    EXPECT_EQ(m_codec.pixelSize(path), (platform::PicturePixelSize{QSize(60, 40), QSize(40, 60)}));
    EXPECT_EQ(m_codec.downsampledImage(path, 30).value_or(QImage()).size(), QSize(20, 30));
}

// The top of a tall picture: of a PNG its own rows, pixel for pixel, however long the picture
// (the rows below are never decoded); of another format cut from the picture decoded whole, and
// of a turned JPEG the top as it shows upright.
TEST_F(QtImageCodecTest, TheTopOfATallPictureIsItsFirstRows) {
    const QImage tall = ramps(120, 6000, false);
    const fs::path png = saved(tall, "tall.png", "PNG");
    const auto top = m_codec.downsampledTop(png, 70, 640);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->convertToFormat(QImage::Format_RGB32), tall.copy(0, 0, 120, 70));
    const auto shrunk = m_codec.downsampledTop(png, 400, 200);
    ASSERT_TRUE(shrunk.has_value());
    ASSERT_EQ(shrunk->size(), QSize(60, 200));
    EXPECT_LE(largestDifference(*shrunk, tall.copy(0, 0, 120, 400).scaled(60, 200, Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation)),
              40);

    const QImage picture = quadrants(60, 240);
    const auto jpegTop = m_codec.downsampledTop(saved(picture, "tall.jpg", "JPEG"), 120, 640);
    ASSERT_TRUE(jpegTop.has_value());
    expectSamePicture(*jpegTop, picture.copy(0, 0, 60, 120), 16);

    const fs::path turned = root() / "turned.jpg";
    writeFile(turned, turnedJpeg(quadrants(60, 40)));
    const auto turnedTop = m_codec.downsampledTop(turned, 30, 640);
    ASSERT_TRUE(turnedTop.has_value());
    expectSamePicture(*turnedTop, quadrants(60, 40).transformed(QTransform().rotate(90)).copy(0, 0, 40, 30),
                      16);
}

TEST_F(QtImageCodecTest, DecodesBytesOfEveryReadableFormat) {
    const QImage original = quadrants(40, 24);
    ASSERT_TRUE(m_codec.reencode(saved(original, "a.png", "PNG"), root() / "a.heic",
                                 ImageFormat::heic, {}));
    expectSamePicture(decodedFile(root() / "a.png"), original, 0);
    expectSamePicture(decodedFile(root() / "a.heic"), original, 16);
    auto gif = m_codec.decode(kTinyGif);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->size(), QSize(1, 1));
    EXPECT_EQ(m_codec.decode("not a picture").error(), ImageCodecError::Unreadable);
    EXPECT_EQ(m_codec.decode("").error(), ImageCodecError::Unreadable);
}

TEST_F(QtImageCodecTest, ExifOrientationIsApplied) {
    // A 2 × 1 JPEG (red left, blue right) tagged "rotate 90° clockwise" reads 1 × 2, red on top.
    QImage wide(16, 8, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 8; ++y) {
        for (int x = 8; x < 16; ++x) wide.setPixel(x, y, qRgb(0, 0, 255));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(wide.save(&buffer, "JPEG", 95));
    // An APP1 segment right after SOI with one IFD entry: Orientation (0x0112) = 6.
    const QByteArray exif = QByteArray::fromHex(
        "ffe10022457869660000" "4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
    jpeg.insert(2, exif);
    writeFile(root() / "tagged.jpg", std::string_view(jpeg.constData(), jpeg.size()));

    ASSERT_TRUE(m_codec.reencode(root() / "tagged.jpg", root() / "upright.png", ImageFormat::png, {}));
    const QImage upright = decodedFile(root() / "upright.png");
    ASSERT_EQ(upright.size(), QSize(8, 16));
    EXPECT_GT(QColor(upright.pixel(4, 3)).red(), 200);
    EXPECT_GT(QColor(upright.pixel(4, 12)).blue(), 200);
}

std::string encoded(const QImage& picture, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(picture));
    return bytes.toStdString();
}

// Decoders finish a JPEG or GIF cut short with grey or background rows and no error; such a
// file is no whole picture, while one with bytes after its end still is.
TEST_F(QtImageCodecTest, APictureCutShortIsNotWhole) {
    const QImage picture = ramps(96, 64, false);
    ASSERT_TRUE(m_codec.reencode(saved(picture, "a.png", "PNG"), root() / "a.heic", ImageFormat::heic, {}));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"png", encoded(picture, "PNG")},
        {"jpeg", encoded(picture, "JPEG")},
        {"progressive jpeg", encoded(picture, "JPEG", true)},
        {"jpeg with an Exif segment", turnedJpeg(picture)},
        {"gif", kTinyGif},
        {"heic", readFile(root() / "a.heic")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root() / "picture";
        writeFile(file, c.bytes);
        EXPECT_TRUE(m_codec.checkWhole(file).has_value());
        writeFile(file, c.bytes + std::string(16, '\0'));
        EXPECT_TRUE(m_codec.checkWhole(file).has_value()) << "bytes after the end";
        // Twelve bytes short: a PNG without its end chunk, the tiny GIF within its picture.
        const std::size_t cuts[] = {c.bytes.size() * 3 / 4, c.bytes.size() / 2, c.bytes.size() - 12};
        for (const std::size_t cut : cuts) {
            SCOPED_TRACE(cut);
            writeFile(file, c.bytes.substr(0, cut));
            const auto checked = m_codec.checkWhole(file);
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error(), ImageCodecError::Unreadable);
        }
    }
    writeFile(root() / "notes.jpg", "notes");
    EXPECT_FALSE(m_codec.checkWhole(root() / "notes.jpg").has_value());
    EXPECT_FALSE(m_codec.checkWhole(root() / "missing.png").has_value());
}

TEST(FakeImageCodecTest, ReadsItsOwnOutputAndFailsOnRequest) {
    foundation::testsupport::ScratchLocations scratch;
    const fs::path source = scratch.root() / "source.png";
    std::ofstream(source, std::ios::binary) << platform::FakeImageCodec::signature(ImageFormat::png);
    platform::FakeImageCodec codec;

    ASSERT_TRUE(codec.reencode(source, scratch.root() / "out.jpg", ImageFormat::jpeg,
                               {.lossyQuality = 0.85}));
    EXPECT_EQ(codec.formatOfFile(scratch.root() / "out.jpg"), ImageFormat::jpeg);

    codec.failNextCallWith(ImageCodecError::WriteFailed);
    EXPECT_EQ(codec.reencode(source, scratch.root() / "again.jpg", ImageFormat::jpeg, {}).error(),
              ImageCodecError::WriteFailed);
    EXPECT_FALSE(fs::exists(scratch.root() / "again.jpg"));

    ASSERT_EQ(codec.reencodes().size(), 2u);
    EXPECT_EQ(codec.reencodes()[0].options.lossyQuality, 0.85);
    EXPECT_EQ(codec.reencodes()[1].destination, scratch.root() / "again.jpg");
}

}  // namespace
