#include "notch/NotchBandTrim.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ScreenProvider.h"

namespace notch {
namespace {

// A 1000 × 100 picture, black in its top `darkRows` rows with `brightPixels` white pixels
// scattered there, mid grey below.
QImage picture(int darkRows, int brightPixels = 0, int height = 100) {
    QImage image(1000, height, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    for (int y = 0; y < darkRows; ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(10, 14, 12));
    for (int i = 0; i < brightPixels; ++i) image.setPixel((i * 37) % 1000, i % darkRows, qRgb(255, 255, 255));
    return image;
}

std::vector<platform::Screen> screenWithInset(double inset) {
    return {platform::Screen{.displayID = 7,
                             .frame = QRectF(0, 0, 500, 50),  // pictures are twice its size
                             .safeAreaTopInset = inset}};
}

TEST(NotchBandTrimTest, CutsADarkBandTwoRowsDeeper) {
    const QImage trimmed = trimNotchBand(picture(10), 7, screenWithInset(5));
    EXPECT_EQ(trimmed.height(), 100 - 12);
    EXPECT_EQ(trimmed.pixelColor(0, 0), QColor(128, 128, 128));
}

TEST(NotchBandTrimTest, LeavesThePictureWhereNothingIsToCut) {
    const QImage image = picture(10);
    struct Case {
        const char* what;
        std::uint32_t displayID;
        std::vector<platform::Screen> screens;
    };
    for (const Case& c : {Case{"no inset", 7, screenWithInset(0)},
                          Case{"unknown display", 8, screenWithInset(5)},
                          Case{"no screens", 7, {}},
                          Case{"band as tall as the picture", 7, screenWithInset(50)}}) {
        EXPECT_EQ(trimNotchBand(image, c.displayID, c.screens), image) << c.what;
    }
    // A bright band is kept.
    EXPECT_EQ(trimNotchBand(picture(0), 7, screenWithInset(5)).height(), 100);
}

TEST(NotchBandTrimTest, AFewBrightPixelsStillCountAsDark) {
    // 10 rows × 1000 = 10000 pixels: 20 may be bright, 21 may not.
    EXPECT_TRUE(isDarkBand(picture(10, 20), 10));
    EXPECT_FALSE(isDarkBand(picture(10, 21), 10));
    EXPECT_FALSE(isDarkBand(QImage(), 10));
}

TEST(NotchBandTrimTest, NeverCutsTheLastRow) {
    // A 12-row picture whose band rounds to 11 rows: 11 + 2 would pass the end.
    const QImage image = picture(12, 0, 12);
    const auto screens = std::vector<platform::Screen>{
        platform::Screen{.displayID = 7, .frame = QRectF(0, 0, 1000, 12), .safeAreaTopInset = 11}};
    EXPECT_EQ(trimNotchBand(image, 7, screens).height(), 1);
}

}  // namespace
}  // namespace notch
