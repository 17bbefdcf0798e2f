#include "annotation/editor/look/MotionOverlayFrame.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "../../engine/GuiApplication.h"

namespace annotation {
namespace {

QImage drawn(const MotionOverlayFrame& frame, QSize size = {640, 400}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    frame.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The box of the pill: pixels far darker than the ground (its faint shadow stays out).
QRect darkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(MotionOverlayFrame, EmptyMeansNoCaptionAndNoFade) {
    EXPECT_TRUE(MotionOverlayFrame{}.isEmpty());
    EXPECT_TRUE(MotionOverlayFrame{.fade = 0.001}.isEmpty());
    EXPECT_FALSE(MotionOverlayFrame{.fade = 0.0011}.isEmpty());
    EXPECT_FALSE(MotionOverlayFrame{.title = "Hello"}.isEmpty());
}

TEST(MotionOverlayFrame, TheFadeDarkensTheWholeFrame) {
    ensureGuiApplication();
    EXPECT_EQ(drawn({.fade = 1}).pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(drawn({.fade = 3}).pixel(630, 390), qRgb(0, 0, 0));  // held to black
    EXPECT_NEAR(qRed(drawn({.fade = 0.5}).pixel(320, 200)), 128, 1);
    EXPECT_EQ(drawn({.fade = 0.001}).pixel(320, 200), qRgb(255, 255, 255));
    // A frame one point high draws nothing.
    EXPECT_EQ(drawn({.fade = 1}, {640, 1}).pixel(5, 0), qRgb(255, 255, 255));
}

TEST(MotionOverlayFrame, TheCaptionPillSitsNearTheBottomOnceItHasComeIn) {
    ensureGuiApplication();
    // Age 0: not come in yet, nothing drawn.
    EXPECT_TRUE(darkBox(drawn({.title = "Quarterly numbers", .titleAge = 0})).isEmpty());
    // Fully in and resting: centred, its bottom edge 7 % of the height above the frame's.
    const QRect pill = darkBox(drawn({.title = "Quarterly numbers", .titleAge = 2}));
    ASSERT_FALSE(pill.isEmpty());
    EXPECT_NEAR(pill.center().x(), 320, 2);
    const double f = std::min(0.06 * 400, 0.065 * 640);  // 24
    EXPECT_NEAR(pill.bottom() + 1, 400 - 0.07 * 400, 2);
    EXPECT_NEAR(pill.height(), 2.04 * f, 2);
    // Gone once it has left.
    EXPECT_TRUE(darkBox(drawn({.title = "Quarterly numbers", .titleAge = 2, .titleLeaving = 1}))
                    .isEmpty());
}

TEST(MotionOverlayFrame, ALongTitleIsSetSmallerToFitEightyPercent) {
    ensureGuiApplication();
    const std::string title(120, 'W');
    const QRect pill = darkBox(drawn({.title = title, .titleAge = 2}));
    ASSERT_FALSE(pill.isEmpty());
    // The text takes 80 % of the width at most; the pill adds 0.75 f on either side.
    EXPECT_LE(pill.width(), 0.8 * 640 + 1.5 * 24 + 2);
    EXPECT_LT(pill.height(), 2.04 * 24);
    EXPECT_GT(pill.width(), 0.6 * 640);
}

}  // namespace
}  // namespace annotation
