#include "ui/Shadow.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace ui {
namespace {

QImage shadowOf(const QRectF& rect, const ShadowStyle& style, double ratio = 1) {
    QImage image(int(240 * ratio), int(200 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintShadow(painter, rect, 0, style);
    return image;
}

double alphaAt(const QImage& image, double x, double y) {
    const double ratio = image.devicePixelRatio();
    return qAlpha(image.pixel(int(x * ratio), int(y * ratio))) / 255.0;
}

// The share of a Gaussian of deviation 1 that lies beyond d.
double beyond(double d) { return 0.5 * std::erfc(d / std::sqrt(2.0)); }

TEST(ShadowTest, aStraightEdgeFadesAsTheBlurOfItsRadiusAtItsOffset) {
    const ShadowStyle style{Qt::black, 0.6, 16, QPointF(0, 10)};  // deviation 8
    const QRectF card(40, 30, 160, 100);
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = shadowOf(card, style, ratio);
        const double edge = card.bottom() + 10;  // the bottom edge, moved by the offset
        for (const double d : {-12.0, -8.0, -4.0, 0.0, 4.0, 8.0, 16.0}) {
            SCOPED_TRACE(d);
            // The pixel below edge + d, measured at its centre.
            EXPECT_NEAR(alphaAt(image, 120, edge + d), 0.6 * beyond((d + 0.5 / ratio) / 8), 0.02);
        }
        EXPECT_NEAR(alphaAt(image, 120, 80), 0.6, 0.01) << "full opacity well inside";
        EXPECT_EQ(alphaAt(image, 120, edge + 30), 0) << "nothing past the blur";
        // The sides are not offset: symmetric about the card's middle.
        EXPECT_NEAR(alphaAt(image, card.left() - 4, 90), alphaAt(image, card.right() + 4 - 1 / ratio, 90), 0.01);
    }
}

TEST(ShadowTest, theColourAndAKeptPictureOfAMovedShapeDrawTheSame) {
    const ShadowStyle accent{QColor(0, 122, 255), 0.5, 6, QPointF(0, 3)};
    const QImage first = shadowOf(QRectF(40, 40, 80, 60), accent);
    const QImage moved = shadowOf(QRectF(90, 70, 80, 60), accent);  // served from the kept picture
    const QRgb inside = first.pixel(80, 73);
    EXPECT_NEAR(qAlpha(inside), 128, 1);
    EXPECT_NEAR(qBlue(inside), 128, 1) << "premultiplied accent";
    EXPECT_EQ(qRed(inside), 0);
    for (int y = 20; y < 120; y += 7)
        for (int x = 20; x < 140; x += 7) ASSERT_EQ(first.pixel(x, y), moved.pixel(x + 50, y + 30)) << x << "," << y;
    EXPECT_EQ(qAlpha(shadowOf(QRectF(40, 40, 80, 60), ShadowStyle{Qt::black, 0, 6, {}}).pixel(80, 70)), 0);
}

}  // namespace
}  // namespace ui
