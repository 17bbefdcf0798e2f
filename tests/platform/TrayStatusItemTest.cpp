#include "platform/linux/TrayStatusItem.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

namespace platform {
namespace {

// A template: a black square in the middle of a clear 8 by 8 picture.
QImage templateImage() {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 6; ++x) image.setPixelColor(x, y, Qt::black);
    }
    return image;
}

TEST(TrayStatusItemTest, TintsTemplatesAndKeepsOriginals) {
    testing_support::ensureApplication();
    const QColor tint(0xF2, 0xF2, 0xF3);

    const QImage tinted =
        TrayStatusItem::composeIcon(templateImage(), StatusItem::ImageKind::templated, tint, false);
    EXPECT_EQ(tinted.pixelColor(4, 4), tint);
    EXPECT_EQ(qAlpha(tinted.pixel(0, 0)), 0);

    const QImage original =
        TrayStatusItem::composeIcon(templateImage(), StatusItem::ImageKind::original, tint, false);
    EXPECT_EQ(original.pixelColor(4, 4), QColor(Qt::black));
}

TEST(TrayStatusItemTest, AHighlightedItemSitsOnAFaintBacking) {
    testing_support::ensureApplication();
    const QImage pressed = TrayStatusItem::composeIcon(
        templateImage(), StatusItem::ImageKind::templated, QColor(Qt::black), true);
    const int backing = qAlpha(pressed.pixel(1, 4));
    EXPECT_GT(backing, 0);
    EXPECT_LT(backing, 128);
    EXPECT_EQ(qAlpha(pressed.pixel(4, 4)), 255);
}

}  // namespace
}  // namespace platform
