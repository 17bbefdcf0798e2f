#include "studio/render/StudioScreenLayerCache.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace studio::render;

QImage filled(QSize size, QRgb color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(StudioScreenLayerCacheTest, HitsOnlyForTheSameFrameObjectAndExactRect) {
    const QImage source = filled({16, 8}, qRgb(1, 2, 3));
    const QImage composed = filled({32, 16}, qRgb(40, 50, 60));
    const QRectF rect(2, 3, 20, 10);
    StudioScreenLayerCache cache;
    cache.store(source, composed, rect);

    QImage destination = filled({32, 16}, qRgb(0, 0, 0));
    EXPECT_FALSE(cache.lookup(filled({16, 8}, qRgb(1, 2, 3)), destination, rect));  // equal pixels, other frame
    EXPECT_FALSE(cache.lookup(source, destination, rect.adjusted(0, 0, 0.001, 0)));
    QImage otherSize = filled({30, 16}, 0);
    EXPECT_FALSE(cache.lookup(source, otherSize, rect));
    EXPECT_EQ(destination.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_TRUE(cache.lookup(source, destination, rect));
    EXPECT_EQ(destination.pixel(5, 5), qRgb(40, 50, 60));

    cache.clear();
    EXPECT_FALSE(cache.lookup(source, destination, rect));
}

TEST(StudioScreenLayerCacheTest, KeepsAtMost64MiB) {
    const QImage source = filled({4, 4}, 0);
    StudioScreenLayerCache cache;
    cache.store(source, QImage(4096, 4096, QImage::Format_ARGB32_Premultiplied), {});
    EXPECT_FALSE(cache.isEmpty());
    cache.store(source, QImage(4097, 4096, QImage::Format_ARGB32_Premultiplied), {});
    EXPECT_TRUE(cache.isEmpty());
}

TEST(StudioScreenLayerCacheTest, PaddedRowsCopyOnlyThePixels) {
    constexpr int kWidth = 5, kHeight = 3, kStride = 32;  // 12 bytes of padding a row
    std::vector<uchar> from(kStride * kHeight, 0x11);
    std::vector<uchar> to(kStride * kHeight, 0xee);
    QImage composed(from.data(), kWidth, kHeight, kStride, QImage::Format_ARGB32_Premultiplied);
    composed.fill(qRgb(9, 8, 7));
    QImage destination(to.data(), kWidth, kHeight, kStride, QImage::Format_ARGB32_Premultiplied);
    const QImage source = filled({2, 2}, 0);
    StudioScreenLayerCache cache;
    cache.store(source, composed, {0, 0, 1, 1});
    ASSERT_TRUE(cache.lookup(source, destination, {0, 0, 1, 1}));
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_EQ(destination.pixel(kWidth - 1, y), qRgb(9, 8, 7));
        for (int b = kWidth * 4; b < kStride; ++b) EXPECT_EQ(to[y * kStride + b], 0xee);
    }
}

TEST(StudioScreenLayerCacheTest, OneLayerKeptUntilItsFrameWhateverDrewIt) {
    const QImage source = filled({16, 8}, qRgb(1, 2, 3));
    const QImage composed = filled({32, 16}, qRgb(40, 50, 60));
    const QRectF rect(2, 3, 20, 10);
    const StudioScreenLayerCache::Drawing drawing{7, false};
    StudioScreenLayerCache cache;
    cache.store(source, composed, rect, drawing, 1.0);

    QImage destination = filled({32, 16}, 0);
    EXPECT_FALSE(cache.lookup(source, destination, rect, {8, false}));  // over another backdrop
    EXPECT_FALSE(cache.lookup(source, destination, rect, {7, true}));   // the GPU would draw it
    EXPECT_TRUE(cache.lookup(source, destination, rect, drawing));

    // The same layer stored again is kept longer; frames up to then leave it.
    cache.store(source, filled({32, 16}, qRgb(1, 1, 1)), rect, drawing, 2.0);
    cache.releaseBefore(1.5);
    destination = filled({32, 16}, 0);
    ASSERT_TRUE(cache.lookup(source, destination, rect, drawing));
    EXPECT_EQ(destination.pixel(5, 5), qRgb(40, 50, 60));
    cache.releaseBefore(2.0);
    EXPECT_FALSE(cache.isEmpty());
    cache.releaseBefore(2.01);
    EXPECT_TRUE(cache.isEmpty());

    // Another layer takes the place of the one kept.
    const QImage next = filled({16, 8}, qRgb(1, 2, 3));
    cache.store(source, composed, rect, drawing, 3.0);
    cache.store(next, filled({32, 16}, qRgb(9, 9, 9)), rect, drawing, 3.0);
    EXPECT_FALSE(cache.lookup(source, destination, rect, drawing));
    EXPECT_TRUE(cache.lookup(next, destination, rect, drawing));
    EXPECT_EQ(destination.pixel(5, 5), qRgb(9, 9, 9));
}

}  // namespace
