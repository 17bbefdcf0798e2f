#include "capture/SelectionGeometry.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_DOUBLE_EQ(actual.x(), expected.x());
    EXPECT_DOUBLE_EQ(actual.y(), expected.y());
    EXPECT_DOUBLE_EQ(actual.width(), expected.width());
    EXPECT_DOUBLE_EQ(actual.height(), expected.height());
}

TEST(SelectionGeometryTest, HandleHitTakesTheFirstHandleInOrder) {
    struct Case {
        const char* name;
        QRectF rect;
        QPointF press;
        std::optional<Handle> handle;
    };
    const Case cases[] = {
        // On a small selection every handle is within reach; the corner comes first.
        {"corner beats edge on 10x10", {100, 100, 10, 10}, {102, 100}, Handle::topLeft},
        {"top midpoint", {100, 100, 200, 100}, {200, 95}, Handle::top},
        {"reach is inclusive", {100, 100, 200, 100}, {300, 161}, Handle::right},
        {"just out of reach", {100, 100, 200, 100}, {311.01, 150}, std::nullopt},
        {"left midpoint", {100, 100, 200, 100}, {92, 150}, Handle::left},
        {"inside, far from handles", {100, 100, 200, 100}, {150, 130}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handleAt(c.rect, c.press), c.handle);
    }
}

TEST(SelectionGeometryTest, ResizeByEachHandle) {
    const QRectF o(100, 100, 200, 100);  // right edge 300, bottom edge 200
    const auto square = std::optional<double>(1.0);
    struct Case {
        const char* name;
        Handle handle;
        QPointF to;
        std::optional<double> ratio;
        QRectF expected;
    };
    const Case cases[] = {
        {"top", Handle::top, {0, 50}, std::nullopt, {100, 50, 200, 150}},
        {"bottom", Handle::bottom, {0, 260}, std::nullopt, {100, 100, 200, 160}},
        {"left", Handle::left, {40, 0}, std::nullopt, {40, 100, 260, 100}},
        {"right", Handle::right, {350, 0}, std::nullopt, {100, 100, 250, 100}},
        {"right past the left edge flips", Handle::right, {60, 0}, std::nullopt, {60, 100, 40, 100}},
        {"bottom past the top edge flips", Handle::bottom, {0, 80}, std::nullopt, {100, 80, 200, 20}},
        {"edges ignore the lock", Handle::right, {350, 0}, square, {100, 100, 250, 100}},
        {"topLeft keeps bottomRight", Handle::topLeft, {50, 20}, std::nullopt, {50, 20, 250, 180}},
        {"topRight keeps bottomLeft", Handle::topRight, {400, 150}, std::nullopt, {100, 150, 300, 50}},
        {"bottomRight keeps topLeft", Handle::bottomRight, {150, 400}, std::nullopt, {100, 100, 50, 300}},
        {"bottomLeft keeps topRight", Handle::bottomLeft, {0, 130}, std::nullopt, {0, 100, 300, 30}},
        {"corner past its anchor flips", Handle::bottomRight, {80, 60}, std::nullopt, {80, 60, 20, 40}},
        // E = 50, D = 300: the dominant axis wins.
        {"corner with square lock", Handle::bottomRight, {150, 400}, square, {100, 100, 300, 300}},
        {"corner with 16:9 lock", Handle::topLeft, {100, 150}, 16.0 / 9.0, {100, 87.5, 200, 112.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(resizedRect(c.handle, o, c.to, c.ratio), c.expected);
    }
}

TEST(SelectionGeometryTest, DragRectGrowsAlongTheDominantAxis) {
    struct Case {
        const char* name;
        QPointF anchor;
        QPointF pointer;
        std::optional<double> ratio;
        QRectF expected;
    };
    const Case cases[] = {
        {"free", {100, 100}, {300, 150}, std::nullopt, {100, 100, 200, 50}},
        {"free up and left", {300, 150}, {100, 100}, std::nullopt, {100, 100, 200, 50}},
        {"16:9 wide", {100, 100}, {300, 150}, 16.0 / 9.0, {100, 100, 200, 112.5}},
        {"16:9 tall", {100, 100}, {150, 300}, 16.0 / 9.0, {100, 100, 200 * 16.0 / 9.0, 200}},
        {"shift square", {0, 0}, {50, 80}, 1.0, {0, 0, 80, 80}},
        {"locked, up and left", {300, 300}, {250, 280}, 1.0, {250, 250, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(dragRect(c.anchor, c.pointer, c.ratio), c.expected);
    }
}

TEST(SelectionGeometryTest, ClampShiftsAndShrinksOnlyWhenTooLarge) {
    const QRectF bounds(0, 0, 1440, 900);
    expectRect(clamped({1200, 100, 400, 200}, bounds), {1040, 100, 400, 200});
    expectRect(clamped({-30, -10, 400, 200}, bounds), {0, 0, 400, 200});
    expectRect(clamped({100, 100, 2000, 1000}, bounds), {0, 0, 1440, 900});
}

TEST(SelectionGeometryTest, IntersectionKeepsTouchingRectanglesButNotDisjointOnes) {
    EXPECT_FALSE(intersection({0, 0, 10, 10}, {20, 0, 10, 10}).has_value());
    const auto touching = intersection({0, 0, 10, 10}, {10, 0, 10, 10});
    ASSERT_TRUE(touching.has_value());
    EXPECT_TRUE(touching->isEmpty());
    expectRect(*intersection({-5, 5, 20, 20}, {0, 0, 10, 10}), {0, 5, 10, 5});
}

TEST(SelectionGeometryTest, RightAndBottomEdgesAreOutside) {
    const QRectF r(10, 10, 20, 20);
    EXPECT_TRUE(containsPoint(r, {10, 10}));
    EXPECT_FALSE(containsPoint(r, {30, 20}));
    EXPECT_FALSE(containsPoint(r, {20, 30}));
    EXPECT_TRUE(containsRect(r, r));
}

TEST(SelectionGeometryTest, SnapsEdgesToWholePixels) {
    struct Case {
        const char* name;
        double scale;
        QRectF rect;
        QRectF expected;
    };
    const Case cases[] = {
        {"10.3 moves to 10.5 at scale 2", 2, {10.3, 10.2, 50, 50}, {10.5, 10, 50, 50}},
        {"halves round away from zero", 2, {10.25, -10.25, 20, 20.5}, {10.5, -10.5, 20, 21}},
        {"scale 1", 1, {0.4, 0.6, 99.8, 99.8}, {0, 1, 100, 99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(snappedToPixels(c.rect, c.scale), c.expected);
    }
    EXPECT_EQ(pixelSize({0, 0, 200, 112.25}, 2), QSize(400, 225));  // 224.5 rounds up
}

TEST(SelectionGeometryTest, PixelScaleFallsBackToTwoAndNeverGoesBelowOne) {
    EXPECT_EQ(pixelScale(std::nullopt), 2);
    EXPECT_EQ(pixelScale(0.5), 1);
    EXPECT_EQ(pixelScale(1.5), 1.5);
}

TEST(SelectionGeometryTest, AspectFitKeepsTheCentre) {
    expectRect(aspectFitted({100, 100, 400, 400}, 4.0 / 3.0), {100, 150, 400, 300});
    expectRect(aspectFitted({0, 0, 400, 100}, 0.5625), {200 - 28.125, 0, 56.25, 100});
}

}  // namespace
}  // namespace capture
