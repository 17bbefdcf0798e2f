#include "ui/ColorMix.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(ColorMix, KeepsEndsAndHue) {
    const QColor red(200, 30, 30);
    EXPECT_EQ(mixPerceptual(red, Qt::white, 0).toRgb(), red);
    EXPECT_EQ(mixPerceptual(red, Qt::white, 1).toRgb(), QColor(Qt::white).toRgb());
    const QColor lighter = mixPerceptual(red, Qt::white, 0.3);
    EXPECT_GT(lighter.lightnessF(), red.lightnessF());
    EXPECT_NEAR(lighter.hueF(), red.hueF(), 0.03);
    // Amounts outside 0...1 are held to it.
    EXPECT_EQ(mixPerceptual(red, Qt::black, -1).toRgb(), red);
    EXPECT_EQ(mixPerceptual(red, Qt::black, 7).toRgb(), QColor(Qt::black).toRgb());
}

} // namespace
} // namespace ui
