#include "recorder/view/CameraBubbleWindow.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeWindowShape.h"
#include "support/QtTestApplication.h"
#include "ui/CameraBubble.h"

namespace recorder {
namespace {

// A camera picture: red on its left third, green in the middle, blue on the right third.
QImage thirds(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        const QRgb colour = x < width / 3 ? qRgb(255, 0, 0) : x < 2 * width / 3 ? qRgb(0, 255, 0)
                                                                                 : qRgb(0, 0, 255);
        for (int y = 0; y < height; ++y) image.setPixel(x, y, colour);
    }
    return image;
}

TEST(CameraBubbleWindowTest, TheBubbleShowsTheCentredSquareOfThePicture) {
    const QImage bubble = ui::cameraBubblePicture(thirds(1280, 720), 160);
    ASSERT_EQ(bubble.size(), QSize(160, 160));
    // The square is 720 wide from x = 280: its edges are the outer thirds, its middle green.
    EXPECT_EQ(bubble.pixel(80, 80), qRgb(0, 255, 0));
    EXPECT_EQ(qRed(bubble.pixel(2, 80)), 255);
    EXPECT_EQ(qBlue(bubble.pixel(157, 80)), 255);
    EXPECT_TRUE(ui::cameraBubblePicture(QImage(), 160).isNull());
}

TEST(CameraBubbleWindowTest, AWindowShapedAsACircleThatMovesHidesAndShowsAgain) {
    testing_support::ensureApplication();
    platform::FakeWindowShape shape;
    QImage latest = thirds(640, 360);
    CameraBubbleWindow bubble(QRectF(100, 200, 160, 160), {shape, [&] { return latest; }, {}});
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.frame(), QRectF(100, 200, 160, 160));
    // The corners of the square are outside the circle.
    EXPECT_FALSE(bubble.mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(bubble.mask().contains(QPoint(80, 80)));

    bubble.setFrame(QRectF(300, 50, 120, 120));
    EXPECT_EQ(bubble.frame(), QRectF(300, 50, 120, 120));
    EXPECT_FALSE(bubble.mask().contains(QPoint(118, 2)));
    bubble.setVisible(false);
    EXPECT_FALSE(bubble.isVisible());
    bubble.setVisible(true);
    EXPECT_TRUE(bubble.isVisible());
}

}  // namespace
}  // namespace recorder
