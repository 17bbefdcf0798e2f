// The same picture-file cases on the fake and on the Qt/libheif codec. Each harness writes
// source pictures as its codec knows them: real PNG/JPEG/GIF/BMP files for Qt, the fake's
// signature-and-size files for the fake.
#include <string>
#include <type_traits>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/ImageCodec.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/linux/QtImageCodec.h"
#include "support/TempStorage.h"
#include "TinyGif.h"

namespace platform {
inline void PrintTo(ImageCodecError error, std::ostream* out) { *out << describe(error); }
}  // namespace platform

namespace {

namespace fs = std::filesystem;
using platform::ImageCodecError;
using platform::ImageFormat;


class QtPictures {
public:
    const platform::ImageCodec& codec() const { return m_codec; }
    // The bytes of a picture file of the format and size (a GIF is always 1 × 1).
    static std::string pictureBytes(ImageFormat format, QSize size)
    {
        if (format == ImageFormat::gif)
            return kTinyGif;
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const char* writer = format == ImageFormat::png ? "PNG"
                           : format == ImageFormat::jpeg ? "JPEG"
                                                         : "BMP";  // readable, not one of ours
        EXPECT_TRUE(image.save(&buffer, writer));
        return bytes.toStdString();
    }

private:
    platform::QtImageCodec m_codec;
};

class FakePictures {
public:
    const platform::ImageCodec& codec() const { return m_codec; }
    static std::string pictureBytes(ImageFormat format, QSize size)
    {
        return platform::FakeImageCodec::pictureBytes(format, size);
    }

private:
    platform::FakeImageCodec m_codec;
};

template <typename Pictures>
class ImageCodecContract : public testing_support::TempStorage {
protected:
    const platform::ImageCodec& codec() const { return m_pictures.codec(); }
    // Writes a picture under a name that doesn't say its format.
    fs::path picture(const char* name, ImageFormat format, QSize size)
    {
        const fs::path file = root() / name;
        writeFile(file, Pictures::pictureBytes(format, size));
        return file;
    }

    Pictures m_pictures;
};

using Codecs = testing::Types<FakePictures, QtPictures>;
class CodecName {
public:
    template <typename T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, FakePictures> ? "Fake" : "Qt";
    }
};
TYPED_TEST_SUITE(ImageCodecContract, Codecs, CodecName);

TYPED_TEST(ImageCodecContract, FormatIsReadFromTheContent)
{
    struct Case {
        const char* name;
        fs::path file;
        std::optional<ImageFormat> format;
    };
    this->writeFile(this->root() / "notes.png", "just some text, not a picture");
    const Case cases[] = {
        {"PNG", this->picture("a.jpg", ImageFormat::png, {8, 8}), ImageFormat::png},
        {"JPEG", this->picture("b.png", ImageFormat::jpeg, {8, 8}), ImageFormat::jpeg},
        {"GIF", this->picture("c.png", ImageFormat::gif, {1, 1}), ImageFormat::gif},
        {"readable, no case of ours", this->picture("d.png", ImageFormat::other, {8, 8}),
         ImageFormat::other},
        {"text", this->root() / "notes.png", std::nullopt},
        {"missing", this->root() / "missing.png", std::nullopt},
        {"folder", this->root(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(this->codec().formatOfFile(c.file), c.format);
    }
}

TYPED_TEST(ImageCodecContract, ReencodeKeepsThePictureSizeAndReadsBack)
{
    struct Case {
        const char* name;
        ImageFormat from;
        ImageFormat to;
        QSize size;
    };
    const Case cases[] = {
        {"PNG to JPEG", ImageFormat::png, ImageFormat::jpeg, {33, 17}},
        {"JPEG to PNG", ImageFormat::jpeg, ImageFormat::png, {33, 17}},
        {"PNG to HEIC", ImageFormat::png, ImageFormat::heic, {33, 17}},
        {"GIF to PNG", ImageFormat::gif, ImageFormat::png, {1, 1}},
        {"other to JPEG", ImageFormat::other, ImageFormat::jpeg, {12, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = this->picture("source", c.from, c.size);
        const fs::path destination = this->root() / "out";
        const auto written = this->codec().reencode(source, destination, c.to,
                                                    {.lossyQuality = 0.85});
        ASSERT_TRUE(written.has_value()) << describe(written.error());
        EXPECT_EQ(this->codec().formatOfFile(destination), c.to);
        const auto decoded = this->codec().decode(this->readFile(destination));
        ASSERT_TRUE(decoded.has_value()) << describe(decoded.error());
        EXPECT_EQ(decoded->size(), c.size);
    }
}

TYPED_TEST(ImageCodecContract, RefusalsLeaveTheDestinationAsItWas)
{
    const fs::path good = this->picture("picture.png", ImageFormat::png, {8, 8});
    this->writeFile(this->root() / "notes.txt", "not a picture");
    this->writeFile(this->root() / "existing.png", "old content");
    this->writeFile(this->root() / "blocker", "a file where a folder should be");
    const fs::path existing = this->root() / "existing.png";
    struct Case {
        const char* name;
        fs::path source;
        fs::path destination;
        ImageFormat format;
        ImageCodecError error;
    };
    const Case cases[] = {
        {"text source", this->root() / "notes.txt", existing, ImageFormat::png,
         ImageCodecError::Unreadable},
        {"missing source", this->root() / "missing.png", existing, ImageFormat::jpeg,
         ImageCodecError::Unreadable},
        {"no GIF encoder", good, existing, ImageFormat::gif, ImageCodecError::EncoderUnavailable},
        // The missing encoder is known before the source is read.
        {"no encoder for other, text source", this->root() / "notes.txt", existing,
         ImageFormat::other, ImageCodecError::EncoderUnavailable},
        {"destination can't be created", good, this->root() / "blocker" / "out.png",
         ImageFormat::png, ImageCodecError::WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = this->codec().reencode(c.source, c.destination, c.format, {});
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), c.error);
        EXPECT_EQ(this->readFile(existing), "old content");
        EXPECT_FALSE(fs::exists(this->root() / "blocker" / "out.png"));
    }
}

TYPED_TEST(ImageCodecContract, DecodesPicturesAtTheirSizeAndRefusesTheRest)
{
    for (const ImageFormat format : {ImageFormat::png, ImageFormat::jpeg, ImageFormat::other}) {
        SCOPED_TRACE(static_cast<int>(format));
        const auto decoded = this->codec().decode(TypeParam::pictureBytes(format, {21, 9}));
        ASSERT_TRUE(decoded.has_value()) << describe(decoded.error());
        EXPECT_EQ(decoded->size(), QSize(21, 9));
    }
    EXPECT_EQ(this->codec().decode("not a picture").error(), ImageCodecError::Unreadable);
    EXPECT_EQ(this->codec().decode("").error(), ImageCodecError::Unreadable);
}

TYPED_TEST(ImageCodecContract, SizesAndShrunkPicturesComeFromTheFile)
{
    const fs::path wide = this->picture("wide", ImageFormat::png, {300, 200});
    EXPECT_EQ(this->codec().pixelSize(wide),
              (platform::PicturePixelSize{QSize(300, 200), QSize(300, 200)}));
    struct Case {
        int limit;
        QSize size;
    };
    for (const Case& c : {Case{150, {150, 100}}, Case{299, {299, 199}}, Case{300, {300, 200}},
                          Case{1000, {300, 200}}, Case{0, {1, 1}}}) {
        SCOPED_TRACE(c.limit);
        const auto shrunk = this->codec().downsampledImage(wide, c.limit);
        ASSERT_TRUE(shrunk.has_value()) << describe(shrunk.error());
        EXPECT_EQ(shrunk->size(), c.size);
    }
    // The top rows alone, shrunk the same way.
    struct Top {
        int rows;
        int limit;
        QSize size;
    };
    for (const Top& c : {Top{50, 1000, {300, 50}}, Top{50, 150, {150, 25}}, Top{200, 150, {150, 100}},
                         Top{500, 1000, {300, 200}}, Top{0, 1000, {300, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows within " << c.limit);
        const auto top = this->codec().downsampledTop(wide, c.rows, c.limit);
        ASSERT_TRUE(top.has_value()) << describe(top.error());
        EXPECT_EQ(top->size(), c.size);
    }
    this->writeFile(this->root() / "notes.png", "just some text, not a picture");
    for (const fs::path& unreadable : {this->root() / "notes.png", this->root() / "missing.png"}) {
        SCOPED_TRACE(unreadable.filename().string());
        EXPECT_EQ(this->codec().pixelSize(unreadable), std::nullopt);
        EXPECT_EQ(this->codec().downsampledImage(unreadable, 100).error(), ImageCodecError::Unreadable);
        EXPECT_EQ(this->codec().downsampledTop(unreadable, 10, 100).error(), ImageCodecError::Unreadable);
    }
}

}  // namespace
