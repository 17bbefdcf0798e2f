#include "studio/render/StudioCameraScaler.h"

#include <gtest/gtest.h>

namespace {

using namespace studio::render;

QImage checker(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    }
    return image;
}

TEST(StudioCameraScalerTest, RoundsTheTargetAndAnswersNothingBelowTwoPixels) {
    const QImage source = checker({640, 480});
    StudioCameraScaler scaler;
    EXPECT_FALSE(scaler.scale(source, {1.4, 300}));
    const auto scaled = scaler.scale(source, {1.5, 300});
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(2, 300));
    EXPECT_EQ(scaler.scale(source, {640, 480})->cacheKey(), source.cacheKey());  // the source itself

    EXPECT_FALSE(scaler.scale(source.convertToFormat(QImage::Format_Grayscale8), {100, 100}));
    EXPECT_FALSE(scaler.failed());
}

TEST(StudioCameraScalerTest, ReductionAveragesAndReusesItsPicture) {
    const QImage source = checker({640, 480});
    StudioCameraScaler scaler;
    const uchar* pixels = nullptr;
    {
        const auto first = scaler.scale(source, {160, 120});
        ASSERT_TRUE(first);
        // Every output pixel covers 4 × 4 checker cells: mid grey, no aliasing.
        EXPECT_NEAR(qRed(first->pixel(37, 51)), 128, 1);
        EXPECT_NEAR(qRed(first->pixel(0, 0)), 128, 1);
        pixels = first->constBits();
    }
    EXPECT_EQ(scaler.scale(source, {160, 120})->constBits(), pixels);  // written again in place
    // A fractional ratio still averages to grey.
    EXPECT_NEAR(qRed(scaler.scale(source, {213, 160})->pixel(100, 80)), 128, 20);
}

}  // namespace
