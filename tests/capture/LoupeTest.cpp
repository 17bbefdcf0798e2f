#include "capture/Loupe.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

// Every pixel a colour of its own: red is the column, green the row.
QImage numberedSnapshot(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x, y, 100));
    }
    return image;
}

TEST(LoupeTest, PointerPicksThePixelBelowItAtTheSnapshotsScale) {
    EXPECT_EQ(loupeCenterPixel({10.3, 20.7}, 2), QPoint(20, 41));
    EXPECT_EQ(loupeCenterPixel({10.3, 20.7}, 1), QPoint(10, 20));
}

TEST(LoupeTest, TheCentreCellIsThePixelUnderThePointer) {
    const QImage snapshot = numberedSnapshot(80, 60);
    const QImage loupe = loupeImage(snapshot, 2, {20.2, 15.4});  // pixel (40, 30)
    ASSERT_EQ(loupe.size(), QSize(kLoupeCells, kLoupeCells));
    EXPECT_EQ(loupe.pixel(7, 7), qRgb(40, 30, 100));
    EXPECT_EQ(loupe.pixel(0, 0), qRgb(33, 23, 100));
    EXPECT_EQ(loupe.pixel(14, 14), qRgb(47, 37, 100));
}

TEST(LoupeTest, CellsBeyondTheSnapshotAreBlack) {
    const QImage snapshot = numberedSnapshot(80, 60);
    const QImage loupe = loupeImage(snapshot, 1, {79.5, 0.5});  // last column, first row
    EXPECT_EQ(loupe.pixel(7, 7), qRgb(79, 0, 100));
    EXPECT_EQ(loupe.pixel(8, 7), qRgb(0, 0, 0));
    EXPECT_EQ(loupe.pixel(7, 6), qRgb(0, 0, 0));
    EXPECT_EQ(loupe.pixel(6, 8), qRgb(78, 1, 100));

    const QImage offImage = loupeImage(snapshot, 1, {500, 500});
    EXPECT_EQ(offImage.pixel(7, 7), qRgb(0, 0, 0));
}

TEST(LoupeTest, NoSnapshotGivesNoLoupe) {
    EXPECT_TRUE(loupeImage(QImage(), 2, {1, 1}).isNull());
}

}  // namespace
}  // namespace capture
