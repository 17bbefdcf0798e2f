#include "studio/render/StudioCameraScaler.h"

#include <algorithm>
#include <cmath>
#include <string>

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

// Against the plain definition (each output pixel the mean of the source area it covers, in
// doubles) on noise, for whole, fractional and one-pixel ratios: within rounding everywhere.
TEST(StudioCameraScalerTest, AreaReductionIsTheMeanOfTheCoveredArea) {
    QImage source(301, 173, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 7;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int a = 128 + int((seed >> 8) % 128);
            source.setPixel(x, y, qRgba(int((seed >> 16) % 256) * a / 255, int((seed >> 4) % 256) * a / 255,
                                        int((seed >> 20) % 256) * a / 255, a));
        }
    }
    for (const QSize size : {QSize(150, 86), QSize(203, 117), QSize(301, 1), QSize(1, 173), QSize(97, 61)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        areaReduce(source, out);
        const double sx = double(source.width()) / size.width();
        const double sy = double(source.height()) / size.height();
        int worst = 0;
        for (int oy = 0; oy < size.height(); oy += 7) {
            for (int ox = 0; ox < size.width(); ox += 5) {
                double sum[4] = {0, 0, 0, 0};
                for (int y = int(oy * sy); y < std::min(source.height(), int(std::ceil((oy + 1) * sy))); ++y) {
                    const double h = std::min(y + 1.0, (oy + 1) * sy) - std::max(double(y), oy * sy);
                    for (int x = int(ox * sx); x < std::min(source.width(), int(std::ceil((ox + 1) * sx))); ++x) {
                        const double w = h * (std::min(x + 1.0, (ox + 1) * sx) - std::max(double(x), ox * sx));
                        const QRgb p = source.pixel(x, y);
                        sum[0] += w * qAlpha(p);
                        sum[1] += w * qRed(p);
                        sum[2] += w * qGreen(p);
                        sum[3] += w * qBlue(p);
                    }
                }
                const QRgb got = out.pixel(ox, oy);
                const int channels[4] = {qAlpha(got), qRed(got), qGreen(got), qBlue(got)};
                for (int c = 0; c < 4; ++c) {
                    worst = std::max(worst, int(std::abs(channels[c] - std::lround(sum[c] / (sx * sy)))));
                }
            }
        }
        EXPECT_LE(worst, 1);
    }
}

// Each pixel the mean of its 2 × 2 block, for even and odd sizes (the last odd row and column
// left out) and widths that leave a tail after the four-pixel steps: within one level.
TEST(StudioCameraScalerTest, HalvingIsTheMeanOfEachTwoByTwoBlock) {
    for (const QSize size : {QSize(301, 173), QSize(16, 2), QSize(2, 9), QSize(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QImage source(size, QImage::Format_ARGB32_Premultiplied);
        unsigned seed = 11;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                const int a = int((seed >> 8) % 256);
                source.setPixel(x, y, qRgba(int((seed >> 16) % 256) * a / 255, int((seed >> 4) % 256) * a / 255,
                                            int((seed >> 20) % 256) * a / 255, a));
            }
        }
        QImage out;
        halveReduce(source, out);
        ASSERT_EQ(out.size(), QSize(size.width() / 2, size.height() / 2));
        int worst = 0;
        for (int oy = 0; oy < out.height(); ++oy) {
            for (int ox = 0; ox < out.width(); ++ox) {
                const QRgb p[4] = {source.pixel(2 * ox, 2 * oy), source.pixel(2 * ox + 1, 2 * oy),
                                   source.pixel(2 * ox, 2 * oy + 1), source.pixel(2 * ox + 1, 2 * oy + 1)};
                const QRgb got = out.pixel(ox, oy);
                EXPECT_LE(qRed(got), qAlpha(got));  // still premultiplied
                const auto mean = [&](int (*channel)(QRgb)) {
                    return (channel(p[0]) + channel(p[1]) + channel(p[2]) + channel(p[3])) / 4.0;
                };
                worst = std::max({worst, int(std::abs(qAlpha(got) - mean(qAlpha)) + 0.5),
                                  int(std::abs(qRed(got) - mean(qRed)) + 0.5),
                                  int(std::abs(qGreen(got) - mean(qGreen)) + 0.5),
                                  int(std::abs(qBlue(got) - mean(qBlue)) + 0.5)});
            }
        }
        EXPECT_LE(worst, 1);
    }
}

// A player's RGBA8888 picture is halved without a copy, as its premultiplied copy halves:
// opaque, and with translucent pixels among opaque ones (tails after the four-pixel steps too).
TEST(StudioCameraScalerTest, HalvingAPlayersPictureIsHalvingItsPremultipliedCopy) {
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        QImage source(QSize(37, 12), QImage::Format_RGBA8888);
        unsigned seed = 5;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                const int alpha = translucent && x % 9 == 4 ? int((seed >> 24) % 256) : 255;
                source.setPixelColor(x, y, QColor(int(seed % 256), int((seed >> 8) % 256), int((seed >> 16) % 256), alpha));
            }
        }
        QImage halved;
        halveReduce(source, halved);
        QImage expected;
        halveReduce(source.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
        ASSERT_EQ(halved.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(halved, expected);
    }
}

}  // namespace
