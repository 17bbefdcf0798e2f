#include "studio/render/StudioTransitionBlender.h"

#include <gtest/gtest.h>

namespace {

using namespace studio::render;

QImage filledImage(QSize size, QRgb color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(StudioTransitionBlenderTest, MixesByProgress) {
    const StudioTransitionBlender blender;
    const QImage held = filledImage({4, 4}, qRgb(200, 0, 0));
    const QImage current = filledImage({4, 4}, qRgb(0, 0, 200));
    struct Case {
        double progress;
        int red, blue;
    } cases[] = {{1, 200, 0}, {1.5, 200, 0}, {0.25, 50, 150}, {0, 0, 200}, {-1, 0, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const auto out = blender.blend(held, current, c.progress);
        ASSERT_TRUE(out);
        EXPECT_NEAR(qRed(out->pixel(1, 1)), c.red, 1);
        EXPECT_NEAR(qBlue(out->pixel(1, 1)), c.blue, 1);
        EXPECT_EQ(qAlpha(out->pixel(1, 1)), 255);
    }
}

TEST(StudioTransitionBlenderTest, StretchesAHeldPictureOfAnotherSize) {
    QImage held = filledImage({1280, 800}, qRgb(0, 0, 0));
    for (int y = 0; y < 400; ++y) {
        auto* line = reinterpret_cast<QRgb*>(held.scanLine(y));
        std::fill(line, line + 1280, qRgb(255, 255, 255));  // top half white
    }
    const auto out = StudioTransitionBlender().blend(held, filledImage({2560, 1600}, qRgb(0, 0, 0)), 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), QSize(2560, 1600));
    EXPECT_EQ(qRed(out->pixel(2000, 700)), 255);   // still white: the top half is 800 rows now
    EXPECT_EQ(qRed(out->pixel(2000, 900)), 0);
}

}  // namespace
