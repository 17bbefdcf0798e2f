#include "notch/NotchShape.h"

#include <gtest/gtest.h>

#include <QPainterPath>

namespace notch {
namespace {

struct RadiusCase {
    const char* name;
    double t;
    double b;
    QRectF rect;
    double expectedR;
};

// R = min(1.3 b, H - t, W/2 - t), never below 0; k = R / 5.2.
const RadiusCase kRadiusCases[] = {
    {"sheetOutline", 12, 30, {0, 0, 760, 222}, 39},
    {"noticeOutline", 12, 22, {0, 0, 340, 56}, 28.6},
    {"noFlares", 0, 30, {0, 0, 760, 222}, 39},
    {"squareBottom", 12, 0, {0, 0, 760, 222}, 0},
    {"shallowerThanFlare", 12, 30, {0, 0, 760, 10}, 0},
    {"exactlyFlareDeep", 12, 30, {0, 0, 760, 12}, 0},
    {"narrowerThanFlares", 12, 30, {0, 0, 20, 222}, 0},
    {"heightClamps", 6, 12, {0, 0, 236, 20}, 14},
    {"widthClamps", 8, 30, {0, 0, 80, 222}, 32},
};

TEST(NotchShapeTest, bottomRadiusAndControlDistance) {
    for (const RadiusCase& c : kRadiusCases) {
        SCOPED_TRACE(c.name);
        const NotchShape shape{c.t, c.b};
        EXPECT_NEAR(shape.bottomRadius(c.rect), c.expectedR, 1e-9);
        EXPECT_NEAR(shape.controlDistance(c.rect), c.expectedR / 5.2, 1e-9);
    }
}

TEST(NotchShapeTest, sheetOutlineRunsThroughItsCornersAndBackToTheStart) {
    // t = 12, b = 30 in 760 x 222: R = 39, k = 7.5.
    const QRectF rect(100, 50, 760, 222);
    const QPainterPath path = NotchShape{12, 30}.path(rect);

    // move, flare (3), side, corner (3), bottom, corner (3), side, flare (3), top edge
    ASSERT_EQ(path.elementCount(), 17);
    auto at = [&](int i) { return QPointF(path.elementAt(i)); };
    EXPECT_EQ(at(0), QPointF(100, 50));
    EXPECT_EQ(at(3), QPointF(112, 62));             // end of the left flare
    EXPECT_EQ(at(4), QPointF(112, 272 - 39));       // left side down to the corner
    EXPECT_EQ(at(5), QPointF(112, 272 - 7.5));      // corner's first control point
    EXPECT_EQ(at(6), QPointF(112 + 7.5, 272));      // and its second
    EXPECT_EQ(at(7), QPointF(112 + 39, 272));
    EXPECT_EQ(at(8), QPointF(848 - 39, 272));
    EXPECT_EQ(at(9), QPointF(848 - 7.5, 272));
    EXPECT_EQ(at(10), QPointF(848, 272 - 7.5));
    EXPECT_EQ(at(11), QPointF(848, 272 - 39));
    EXPECT_EQ(at(12), QPointF(848, 62));
    EXPECT_EQ(at(15), QPointF(860, 50));            // the right flare meets the top edge
    EXPECT_EQ(at(16), QPointF(100, 50));            // no close element: a line home

    // The body is W - 2t wide; the flares fill the top corners only near the edge.
    EXPECT_TRUE(path.contains(QPointF(480, 200)));
    EXPECT_TRUE(path.contains(QPointF(108, 51)));   // the flare, just under the top edge
    EXPECT_FALSE(path.contains(QPointF(103, 52)));
    EXPECT_FALSE(path.contains(QPointF(105, 200)));
    EXPECT_FALSE(path.contains(QPointF(113, 271)));  // cut off by the rounded corner
}

TEST(NotchShapeTest, degenerateRadiiGiveSquareCorners) {
    const QRectF rect(0, 0, 200, 100);
    const QPainterPath noFlares = NotchShape{0, 0}.path(rect);
    EXPECT_TRUE(noFlares.contains(QPointF(0.5, 50)));
    EXPECT_TRUE(noFlares.contains(QPointF(199.5, 99.5)));
    EXPECT_EQ(noFlares.boundingRect(), rect);

    // Shallower than the flares: nothing but the flares and zero-length sides.
    const QPainterPath shallow = NotchShape{12, 30}.path(QRectF(0, 0, 200, 8));
    EXPECT_EQ(shallow.boundingRect().height(), 12);  // the sides run past the bottom
}

TEST(NotchShapeTest, radiiInterpolateIndependently) {
    const NotchShape pill{8, 10};
    const NotchShape sheet{12, 30};
    const NotchShape midway = NotchShape::interpolated(pill, sheet, 0.5);
    EXPECT_EQ(midway, (NotchShape{10, 20}));
    EXPECT_DOUBLE_EQ(midway.bottomRadius(QRectF(0, 0, 760, 222)), 26);
    EXPECT_EQ(NotchShape::interpolated(pill, sheet, 0), pill);
    EXPECT_EQ(NotchShape::interpolated(pill, sheet, 1), sheet);
}

}  // namespace
}  // namespace notch
