#include <gtest/gtest.h>

#include <QColor>
#include <cmath>

#include "ui/GaussianBlur.h"

namespace ui {
namespace {

// Black up to column `edge`, white from there on.
QImage step(int width, int edge) {
    QImage image(width, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < edge; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    }
    return image;
}

TEST(GaussianBlur, StepBecomesTheNormalCurve) {
    // Across a step the blur follows 255·Φ(d/σ); both the exact kernel and the box passes.
    for (const double sigma : {2.0, 10.0, 30.0}) {
        SCOPED_TRACE(sigma);
        const int edge = 200;
        const QImage out = gaussianBlur(step(400, edge), sigma);
        const auto at = [&](double distance) {
            // Pixel centres sit half a pixel right of their column's edge.
            return qRed(out.pixel(edge + static_cast<int>(std::lround(distance - 0.5)), 4));
        };
        const auto expected = [&](double distance) {
            return 255 * 0.5 * std::erfc(-distance / (sigma * std::sqrt(2.0)));
        };
        for (const double distance : {-sigma, sigma, 2 * sigma}) {
            const double centre = std::lround(distance - 0.5) + 0.5;
            EXPECT_NEAR(at(distance), expected(centre), 6) << distance;
        }
        EXPECT_EQ(out.pixel(0, 4), qRgb(0, 0, 0));  // the edge repeats: nothing dark bleeds in
        EXPECT_EQ(out.pixel(399, 4), qRgb(255, 255, 255));
        EXPECT_EQ(out.size(), QSize(400, 8));
    }
}

TEST(GaussianBlur, FlatImagesAndNoRadiusStayAsTheyAre) {
    QImage flat(30, 20, QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(10, 120, 200, 255));
    EXPECT_EQ(gaussianBlur(flat, 1.5), flat);
    EXPECT_EQ(gaussianBlur(flat, 12), flat);
    const QImage edge = step(20, 10);
    EXPECT_EQ(gaussianBlur(edge, 0), edge);
    EXPECT_EQ(gaussianBlur(edge, std::nan("")), edge);
}

// `length` pixels along one axis, `breadth` across it: the same varied line repeated, in rows
// (`alongRows`) or in columns.
QImage repeatedLines(int length, int breadth, bool alongRows) {
    QImage image = alongRows ? QImage(length, breadth, QImage::Format_ARGB32_Premultiplied)
                             : QImage(breadth, length, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int i = alongRows ? x : y;
            const int alpha = 128 + (i * 37) % 128;
            image.setPixel(x, y, qPremultiply(qRgba((i * 7) % 256, (i * i) % 256, 255 - i % 256, alpha)));
        }
    }
    return image;
}

TEST(GaussianBlur, LargePicturesBlurInBandsAsSmallOnesWhole) {
    // A large picture's lines go to several threads; each must come out as the same line of a
    // picture small enough to be blurred on one, across every band's ends.
    for (const bool alongRows : {true, false}) {
        for (const double sigma : {2.0, 14.0}) {
            SCOPED_TRACE(testing::Message() << (alongRows ? "rows" : "columns") << ", sigma " << sigma);
            const QImage large = gaussianBlur(repeatedLines(700, 420, alongRows), sigma);
            const QImage small = gaussianBlur(repeatedLines(700, 6, alongRows), sigma);
            int mismatches = 0;
            for (int y = 0; y < large.height(); ++y) {
                for (int x = 0; x < large.width(); ++x) {
                    const QRgb expected = alongRows ? small.pixel(x, 0) : small.pixel(0, y);
                    mismatches += large.pixel(x, y) != expected;
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

}  // namespace
}  // namespace ui
