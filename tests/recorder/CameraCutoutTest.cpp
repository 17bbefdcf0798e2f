#include "recorder/CameraCutout.h"

#include <cmath>

#include <gtest/gtest.h>
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <span>

#include "platform/fake/FakeImageAnalysis.h"
#include "platform/linux/OpenCvImageAnalysis.h"

namespace recorder {
namespace {

QImage uniformMask(QSize size, int value) {
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(value);
    return mask;
}

// A picture with detail everywhere: stripes and a gradient.
QImage texturedPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int stripe = ((x / 3 + y / 5) % 2) * 120;
            picture.setPixel(x, y, qRgb(stripe + 40, (x * 255) / std::max(1, size.width()), 200 - stripe / 2));
        }
    }
    return picture;
}

TEST(CameraCutoutRadiiTest, GrowWithThePictureAboveTheirFloors) {
    struct Case {
        const char* name;
        double shorterSide, erosion, sigma, sharpen;
    };
    const Case cases[] = {
        {"1080p", 1080, 2.376, 3.024, 1.944},
        {"erosion floor reached at 272", 272, 0.6, 0.7616, 1.0},
        {"erosion grows past 273", 273, 0.6006, 0.7644, 1.0},
        {"sigma floor reached at 214", 214, 0.6, 0.6, 1.0},
        {"sharpen floor reached at 555", 555, 1.221, 1.554, 1.0},
        {"tiny", 1, 0.6, 0.6, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraCutoutRadii radii = cameraCutoutRadii(c.shorterSide);
        EXPECT_NEAR(radii.erosionRadius, c.erosion, 1e-9);
        EXPECT_NEAR(radii.blurSigma, c.sigma, 1e-9);
        EXPECT_NEAR(radii.sharpenRadius, c.sharpen, 1e-9);
    }
}

TEST(CameraCutoutTest, EveryResultCoversExactlyThePicture) {
    platform::FakeImageAnalysis analysis;
    CameraCutout cutout(analysis);
    for (const QSize size : {QSize(1920, 1080), QSize(480, 640), QSize(7, 3), QSize(1, 1)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const QImage picture = texturedPicture(size);
        for (const bool highQuality : {false, true}) {
            const auto mask = cutout.refinedPersonMask(picture, highQuality);
            ASSERT_TRUE(mask);
            EXPECT_EQ(mask->size(), size);
            EXPECT_EQ(mask->format(), QImage::Format_Grayscale8);
            const auto person = cutout.cutoutImage(picture, highQuality);
            ASSERT_TRUE(person);
            EXPECT_EQ(person->size(), size);
            // A blur reaching far past the edges still gives the picture's size.
            const auto blurred = cutout.backgroundBlurImage(picture, highQuality, 0.045);
            ASSERT_TRUE(blurred);
            EXPECT_EQ(blurred->size(), size);
        }
    }
}

TEST(CameraCutoutTest, WithoutAMaskEveryOperationGivesNoneAndTheNextFrameWorks) {
    platform::FakeImageAnalysis analysis;
    analysis.setMask(std::nullopt);
    CameraCutout cutout(analysis);
    const QImage picture = texturedPicture({64, 36});
    EXPECT_FALSE(cutout.refinedPersonMask(picture, false));
    EXPECT_FALSE(cutout.cutoutImage(picture, true));
    EXPECT_FALSE(cutout.backgroundBlurImage(picture, false, 0.018));
    EXPECT_FALSE(cutout.refinedPersonMask(QImage(), false));

    analysis.setMask(platform::FakeImageAnalysis::standingPersonMask());
    EXPECT_TRUE(cutout.cutoutImage(picture, true));
}

TEST(CameraCutoutTest, QualityChoosesTheAnalysisLevel) {
    platform::FakeImageAnalysis analysis;
    CameraCutout cutout(analysis);
    const QImage picture = texturedPicture({32, 18});
    ASSERT_TRUE(cutout.refinedPersonMask(picture, true));
    EXPECT_EQ(analysis.lastQuality(), platform::PersonSegmentationQuality::accurate);
    ASSERT_TRUE(cutout.backgroundBlurImage(picture, false, 0.018));
    EXPECT_EQ(analysis.lastQuality(), platform::PersonSegmentationQuality::balanced);
}

TEST(CameraCutoutTest, RefinementSteepensTheMaskAboutItsMiddle) {
    // A uniform mask passes the upsampling, erosion and blur unchanged, so only the contrast
    // of 1.35 about one half shows: 0.7 → 0.77, 0.2 → 0.095, and the ends stay put.
    struct Case {
        int raw, refined;
    };
    for (const Case c : {Case{0, 0}, Case{255, 255}, Case{179, 197}, Case{51, 24}}) {
        SCOPED_TRACE(c.raw);
        platform::FakeImageAnalysis analysis;
        analysis.setMask(uniformMask({16, 9}, c.raw));
        CameraCutout cutout(analysis);
        const auto mask = cutout.refinedPersonMask(texturedPicture({160, 90}), false);
        ASSERT_TRUE(mask);
        EXPECT_NEAR(mask->pixelColor(80, 45).red(), c.refined, 1);
        EXPECT_NEAR(mask->pixelColor(0, 0).red(), c.refined, 1);
    }
}

TEST(CameraCutoutTest, SmoothingBlendsOnlyMasksOfTheSameSize) {
    platform::FakeImageAnalysis analysis;
    CameraCutout cutout(analysis, true);
    const QImage picture = texturedPicture({160, 90});
    auto centre = [&] { return cutout.refinedPersonMask(picture, false)->pixelColor(80, 45).red(); };

    analysis.setMask(uniformMask({16, 9}, 0));
    EXPECT_EQ(centre(), 0);  // the first frame stands alone
    analysis.setMask(uniformMask({16, 9}, 255));
    EXPECT_NEAR(centre(), 197, 1);  // 0.3 × 0 + 0.7 × 1, then steepened
    EXPECT_EQ(centre(), 255);       // blended with the raw previous mask, not the blend
    analysis.setMask(uniformMask({32, 18}, 0));
    EXPECT_EQ(centre(), 0);  // a new camera size: not blended with the old one

    platform::FakeImageAnalysis plain;
    CameraCutout unsmoothed(plain);
    plain.setMask(uniformMask({16, 9}, 0));
    ASSERT_TRUE(unsmoothed.refinedPersonMask(picture, false));
    plain.setMask(uniformMask({16, 9}, 255));
    EXPECT_EQ(unsmoothed.refinedPersonMask(picture, false)->pixelColor(80, 45).red(), 255);
}

TEST(CameraCutoutTest, CutoutKeepsThePersonOnAClearBackground) {
    platform::FakeImageAnalysis analysis;
    CameraCutout cutout(analysis);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    QImage mask = uniformMask({40, 20}, 0);
    for (int y = 0; y < 20; ++y) std::fill_n(mask.scanLine(y), 20, uchar(255));

    const auto person = cutout.cutoutImage(picture, mask);
    ASSERT_TRUE(person);
    EXPECT_EQ(person->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(person->pixel(5, 10), qRgba(200, 120, 40, 255));  // flat colour: sharpening adds nothing
    EXPECT_EQ(qAlpha(person->pixel(35, 10)), 0);
    EXPECT_EQ(person->pixel(35, 10), 0u);

    // A mask of another size is stretched over the picture.
    const auto stretched = cutout.cutoutImage(picture, uniformMask({4, 2}, 255));
    ASSERT_TRUE(stretched);
    EXPECT_EQ(qAlpha(stretched->pixel(39, 19)), 255);
}

TEST(CameraCutoutTest, BackgroundBlurLeavesThePersonSharp) {
    platform::FakeImageAnalysis analysis;
    QImage mask = uniformMask({16, 9}, 0);
    for (int y = 0; y < 9; ++y) std::fill_n(mask.scanLine(y), 8, uchar(255));
    analysis.setMask(mask);
    CameraCutout cutout(analysis);
    const QImage picture = texturedPicture({320, 180}).convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const auto blurred = cutout.backgroundBlurImage(picture, false, 0.045);
    ASSERT_TRUE(blurred);
    int sharpDifferences = 0, softDifferences = 0;
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 100; ++x) sharpDifferences += blurred->pixel(x, y) != picture.pixel(x, y);
        for (int x = 220; x < 320; ++x) softDifferences += blurred->pixel(x, y) != picture.pixel(x, y);
    }
    EXPECT_EQ(sharpDifferences, 0);
    EXPECT_GT(softDifferences, 100 * 180 * 9 / 10);
    EXPECT_EQ(qAlpha(blurred->pixel(319, 179)), 255);

    // No blur asked for: the picture as it was.
    const auto unblurred = cutout.backgroundBlurImage(picture, false, 0);
    ASSERT_TRUE(unblurred);
    EXPECT_EQ(*unblurred, picture);

    // A camera frame's unused fourth byte doesn't make the picture see-through.
    QImage frame = texturedPicture({32, 18});
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) frame.scanLine(y)[4 * x + 3] = 0;
    }
    const auto opaque = cutout.backgroundBlurImage(frame, false, 0.045);
    ASSERT_TRUE(opaque);
    for (const QPoint at : {QPoint(0, 0), QPoint(31, 17), QPoint(16, 9)}) EXPECT_EQ(qAlpha(opaque->pixel(at)), 255);
    EXPECT_EQ(qAlpha(cutout.cutoutImage(frame, mask)->pixel(0, 0)), 255);
}

}  // namespace
}  // namespace recorder

namespace recorder {
namespace {

// The share of pixels on which two masks agree about the person (above one half), over those
// that either counts as person.
double intersectionOverUnion(const QImage& a, const QImage& b) {
    int both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            both += ra[x] > 127 && rb[x] > 127;
            either += ra[x] > 127 || rb[x] > 127;
        }
    }
    return either ? double(both) / either : 1.0;
}

// A room with nobody in it: wall, floor, a window with sky, a table, a picture on the wall.
QImage emptyRoom(QSize size) {
    QImage room(size, QImage::Format_RGB32);
    const double w = size.width(), h = size.height();
    QPainter painter(&room);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, w, 0);
    wall.setColorAt(0, QColor(214, 206, 190));
    wall.setColorAt(1, QColor(180, 170, 152));
    painter.fillRect(QRectF(0, 0, w, h * 0.68), wall);
    painter.fillRect(QRectF(0, h * 0.68, w, h * 0.32), QColor(122, 92, 64));
    QLinearGradient sky(0, h * 0.12, 0, h * 0.5);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(200, 225, 245));
    painter.fillRect(QRectF(w * 0.62, h * 0.12, w * 0.28, h * 0.38), sky);
    painter.setPen(QPen(QColor(250, 250, 248), h * 0.015));
    painter.drawRect(QRectF(w * 0.62, h * 0.12, w * 0.28, h * 0.38));
    painter.drawLine(QPointF(w * 0.76, h * 0.12), QPointF(w * 0.76, h * 0.5));
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(w * 0.12, h * 0.18, w * 0.18, h * 0.2), QColor(60, 90, 70));
    painter.fillRect(QRectF(w * 0.3, h * 0.58, w * 0.32, h * 0.05), QColor(90, 60, 40));
    painter.fillRect(QRectF(w * 0.32, h * 0.63, w * 0.02, h * 0.25), QColor(80, 52, 34));
    painter.fillRect(QRectF(w * 0.58, h * 0.63, w * 0.02, h * 0.25), QColor(80, 52, 34));
    return room;
}

TEST(CameraCutoutOnTheNetworkTest, FindsThePersonOfAPortrait) {
    const QImage portrait(KC_TEST_DATA_DIR "/cutout-portrait.png");
    const QImage drawn = QImage(KC_TEST_DATA_DIR "/cutout-portrait-mask.png").convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(portrait.isNull());
    ASSERT_EQ(drawn.size(), portrait.size());
    platform::OpenCvImageAnalysis analysis;
    CameraCutout cutout(analysis);
    for (const bool highQuality : {false, true}) {
        SCOPED_TRACE(highQuality);
        const auto mask = cutout.refinedPersonMask(portrait, highQuality);
        ASSERT_TRUE(mask);
        EXPECT_GE(intersectionOverUnion(*mask, drawn), 0.9);
    }
}

TEST(CameraCutoutOnTheNetworkTest, FindsAlmostNothingInAnEmptyRoom) {
    platform::OpenCvImageAnalysis analysis;
    CameraCutout cutout(analysis);
    const auto mask = cutout.refinedPersonMask(emptyRoom({640, 360}), false);
    ASSERT_TRUE(mask);
    int person = 0;
    for (int y = 0; y < mask->height(); ++y) {
        const uchar* row = mask->constScanLine(y);
        for (int x = 0; x < mask->width(); ++x) person += row[x] > 127;
    }
    EXPECT_LT(person, 640 * 360 / 100);
}

TEST(CameraCutoutOnTheNetworkTest, WithoutANetworkThereIsNoCutout) {
    const unsigned char broken[] = {1, 2, 3, 4};
    platform::OpenCvImageAnalysis analysis{std::span<const unsigned char>(broken)};
    CameraCutout cutout(analysis);
    EXPECT_FALSE(cutout.cutoutImage(emptyRoom({64, 36}), true));
}

}  // namespace
}  // namespace recorder
