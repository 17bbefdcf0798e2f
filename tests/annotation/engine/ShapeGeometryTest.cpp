#include <gtest/gtest.h>

#include <cmath>

#include "ShapeFixtures.h"
#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/ShapeGeometry.h"

namespace annotation {
namespace {

class ShapeGeometryTest : public ::testing::Test {
protected:
    Geometry2dRef geometryOf(const AnnoShape& shape) { return document.makeGeometry(shape); }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoDocument document{*metrics};
};

TEST_F(ShapeGeometryTest, Rectangles) {
    EXPECT_TRUE(dynamic_cast<const Rectangle2d*>(
        geometryOf(shapeAt("G", 0, 0, GeoProps{.cornerRadius = 0.5})).get()));
    const auto rounded = geometryOf(shapeAt("G", 0, 0, GeoProps{.cornerRadius = 0.6}));
    EXPECT_TRUE(dynamic_cast<const Polygon2d*>(rounded.get()));
    EXPECT_FALSE(dynamic_cast<const Rectangle2d*>(rounded.get()));

    const auto outline = geometryOf(shapeAt("G", 0, 0, GeoProps{}));
    EXPECT_FALSE(outline->hitTest({50, 50}, 4, false));
    EXPECT_TRUE(outline->hitTest({50, 50}, 4, true));
    EXPECT_TRUE(outline->hitTest({50, 2}, 4, false));
    EXPECT_TRUE(geometryOf(shapeAt("G", 0, 0, GeoProps{.fill = AnnoFillStyle::solid}))
                    ->hitTest({50, 50}, 4, false));
}

TEST_F(ShapeGeometryTest, StrokesAndDots) {
    for (const auto& points : {std::vector<Vec>{}, std::vector<Vec>{{0, 0}},
                               std::vector<Vec>{{-4, -4}, {4, 4}, {5, -4}}}) {
        const auto dot = makeDrawGeometry(DrawProps{.points = points, .strokeWidth = 4});
        const auto* circle = dynamic_cast<const Circle2d*>(dot.get());
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->radius, 5);
        EXPECT_EQ(circle->circleCenter, (Vec{0, 0}));
        EXPECT_TRUE(circle->isFilled());
    }
    const std::vector<Vec> loop{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    const auto closed = makeDrawGeometry(DrawProps{.points = loop, .isClosed = true});
    EXPECT_TRUE(closed->isClosed());
    EXPECT_FALSE(closed->isFilled());
    EXPECT_FALSE(closed->hitTest({50, 50}, 4, false));
    EXPECT_TRUE(closed->hitTest({50, 50}, 4, true));
    const auto open = makeDrawGeometry(DrawProps{.points = loop});
    EXPECT_FALSE(open->isClosed());
}

TEST_F(ShapeGeometryTest, Arrows) {
    const auto zero = geometryOf(arrowAt("A", {5, 5}, {5, 5}));
    const auto* polyline = dynamic_cast<const Polyline2d*>(zero.get());
    ASSERT_TRUE(polyline);
    EXPECT_EQ(polyline->points(), (std::vector<Vec>{{5, 5}, {6, 6}}));

    EXPECT_TRUE(dynamic_cast<const Edge2d*>(geometryOf(arrowAt("A", {0, 0}, {100, 0})).get()));
    ArrowProps curved;
    curved.bend = 30;
    EXPECT_TRUE(
        dynamic_cast<const Arc2d*>(geometryOf(arrowAt("A", {0, 0}, {100, 0}, curved)).get()));

    const auto notArrow = makeArrowGeometry(rectangleAt("R", 0, 0, 9, 9), document);
    EXPECT_TRUE(notArrow->vertices().empty());
    EXPECT_EQ(notArrow->bounds(), Box{});
    EXPECT_FALSE(notArrow->hitTest({0, 0}, 10, true));
}

TEST_F(ShapeGeometryTest, TextBoxes) {
    // 48 px text in a fixed 100 wide box: one line is 64.8 high, rounded up when laid out.
    const TextProps text{.text = "x", .fontSize = 48, .w = 100, .autoSize = false};
    EXPECT_EQ(geometryOf(shapeAt("T", 0, 0, text))->bounds(), (Box{0, 0, 100, 65}));
    // An empty callout measures exactly one line: a 100 by 64.8 text box.
    TextProps callout = text;
    callout.text.clear();
    callout.isCallout = true;
    const Box bubble = geometryOf(shapeAt("T", 0, 0, callout))->bounds();
    EXPECT_NEAR(bubble.x, -20.16, 1e-9);
    EXPECT_NEAR(bubble.y, -12.48, 1e-9);
    EXPECT_NEAR(bubble.w, 140.32, 1e-9);
    EXPECT_NEAR(bubble.h, 109.92, 1e-9);
}

TEST_F(ShapeGeometryTest, Effects) {
    EXPECT_EQ(
        geometryOf(shapeAt("E", 0, 0, RedactionProps{RedactionKind::blur, 30, 40, 1}))->bounds(),
        (Box{0, 0, 30, 40}));
    const auto badge = geometryOf(shapeAt("E", 0, 0, NumberedProps{.diameter = 40}));
    EXPECT_TRUE(dynamic_cast<const Ellipse2d*>(badge.get()));
    EXPECT_TRUE(badge->hitTest({20, 20}, 0, false));
    EXPECT_TRUE(geometryOf(shapeAt("E", 0, 0, HighlightProps{10, 10}))->isFilled());
    EXPECT_TRUE(geometryOf(shapeAt("E", 0, 0, MagnifierProps{}))->isFilled());
}

}  // namespace
}  // namespace annotation
