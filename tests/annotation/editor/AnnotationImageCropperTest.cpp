#include "annotation/editor/AnnotationImageCropper.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>

#include "foundation/AtomicFile.h"
#include "platform/linux/QtImageCodec.h"
#include "support/TempStorage.h"

namespace annotation {
namespace {

class AnnotationImageCropperTest : public testing_support::TempStorage {
protected:
    std::filesystem::path picture(int w, int h, const char* format = "PNG",
                                  const char* name = "shot.png") {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 7));
        }
        const auto path = root() / name;
        image.save(QString::fromStdString(path.string()), format);
        return path;
    }

    platform::QtImageCodec m_codec;
};

TEST_F(AnnotationImageCropperTest, SnapsOutwardToWholePixels) {
    const auto source = picture(1001, 1001);
    const auto result = AnnotationImageCropper::crop(m_codec, source, {0.25, 0.25, 0.5, 0.5});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelSize, QSize(501, 501));
    EXPECT_DOUBLE_EQ(result->normalizedRect.x(), 250.0 / 1001);
    EXPECT_DOUBLE_EQ(result->normalizedRect.width(), 501.0 / 1001);
    EXPECT_EQ(result->url.filename().string().rfind("Kestrelcapture_Crop_", 0), 0u);
    const QImage cut(QString::fromStdString(result->url.string()));
    EXPECT_EQ(cut.size(), QSize(501, 501));
    EXPECT_EQ(cut.pixel(0, 0), qRgb(250, 250, 7));
    std::filesystem::remove(result->url);
}

TEST_F(AnnotationImageCropperTest, ClipsStandardisesAndRefuses) {
    const auto source = picture(200, 100);
    const auto clipped = AnnotationImageCropper::crop(m_codec, source, {0.9, 0, 0.5, 1});
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->pixelSize, QSize(20, 100));
    const auto negative = AnnotationImageCropper::crop(m_codec, source, {0.75, 0, -0.5, 1});
    const auto positive = AnnotationImageCropper::crop(m_codec, source, {0.25, 0, 0.5, 1});
    ASSERT_TRUE(negative && positive);
    EXPECT_EQ(negative->normalizedRect, positive->normalizedRect);
    const auto sliver = AnnotationImageCropper::crop(m_codec, source, {0.5, 0.5, 0.001, 0.001});
    ASSERT_TRUE(sliver);
    EXPECT_EQ(sliver->pixelSize, QSize(1, 1));
    EXPECT_FALSE(AnnotationImageCropper::crop(m_codec, source, {1.2, 0, 0.5, 1}));

    writeFile(root() / "notes.png", "just text");
    EXPECT_FALSE(AnnotationImageCropper::crop(m_codec, root() / "notes.png", {0, 0, 1, 1}));
    EXPECT_FALSE(AnnotationImageCropper::crop(m_codec, root() / "missing.png", {0, 0, 1, 1}));
}

TEST_F(AnnotationImageCropperTest, JpegBecomesPng) {
    const auto source = picture(300, 200, "JPEG", "shot.jpg");
    const auto result = AnnotationImageCropper::crop(m_codec, source, {0, 0, 0.5, 0.5});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->url.extension(), ".png");
    EXPECT_EQ(m_codec.formatOfFile(result->url), platform::ImageFormat::png);
    EXPECT_EQ(QImage(QString::fromStdString(result->url.string())).size(), QSize(150, 100));
}

// A 16-bit picture in a wide colour space keeps both once cut.
TEST_F(AnnotationImageCropperTest, TheCutKeepsTheSourcesDepthAndColourSpace) {
    QImage deep(40, 30, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(qRgba64(0x1234, 0x8765, 0xfedc, 0xffff)));
    deep.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const auto source = root() / "deep.png";
    ASSERT_TRUE(deep.save(QString::fromStdString(source.string()), "PNG"));
    const auto result = AnnotationImageCropper::crop(m_codec, source, {0, 0, 0.5, 0.5});
    ASSERT_TRUE(result);
    const QImage cut(QString::fromStdString(result->url.string()));
    EXPECT_EQ(cut.size(), QSize(20, 15));
    EXPECT_EQ(cut.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(cut.depth(), 64);
    EXPECT_EQ(cut.pixelColor(3, 3).rgba64(), qRgba64(0x1234, 0x8765, 0xfedc, 0xffff));
}

}  // namespace
}  // namespace annotation
