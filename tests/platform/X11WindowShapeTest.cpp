// The input region's rectangles as the X protocol carries them: 16-bit positions and sizes.

#include "platform/linux/X11WindowShape.h"

#include <gtest/gtest.h>

#include <optional>

namespace platform {
namespace {

struct Case {
    const char* name;
    QRect rect;
    double ratio;
    std::optional<X11Rectangle> expected;
};

const Case kCases[] = {
    {"whole pixels", QRect(10, 20, 30, 40), 1, X11Rectangle{10, 20, 30, 40}},
    // 1.5…6 covers device pixels 1 to 5.
    {"grown to whole device pixels", QRect(1, 1, 3, 3), 1.5, X11Rectangle{1, 1, 5, 5}},
    {"empty", QRect(10, 10, 0, 5), 1, std::nullopt},
    {"left part beyond the least position", QRect(-40000, 5, 50000, 10), 1,
     X11Rectangle{-32768, 5, 42768, 10}},
    {"bottom part beyond the largest window", QRect(5, 30000, 10, 10000), 1,
     X11Rectangle{5, 30000, 10, 2767}},
    // Before clamping, 40000 device pixels wrapped round to a negative position.
    {"scaled past the range", QRect(20000, 10, 100, 10), 2, std::nullopt},
    {"wholly before the range", QRect(-50000, 10, 100, 10), 1, std::nullopt},
    // The widest rectangle X can carry, where the unclamped size would wrap to a small one.
    {"across the whole range", QRect(-40000, -40000, 80000, 80000), 1,
     X11Rectangle{-32768, -32768, 65535, 65535}},
    {"no usable ratio", QRect(0, 0, 10, 10), 0, std::nullopt},
};

TEST(X11WindowShapeTest, RectanglesAreClampedToWhatXCarries) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto out = toX11Rectangle(c.rect, c.ratio);
        ASSERT_EQ(out.has_value(), c.expected.has_value());
        if (!out) continue;
        EXPECT_EQ(out->x, c.expected->x);
        EXPECT_EQ(out->y, c.expected->y);
        EXPECT_EQ(out->width, c.expected->width);
        EXPECT_EQ(out->height, c.expected->height);
    }
}

}  // namespace
}  // namespace platform
