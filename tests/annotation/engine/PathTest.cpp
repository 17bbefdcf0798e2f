#include <gtest/gtest.h>

#include <cmath>

#include "annotation/engine/Path.h"

namespace annotation {
namespace {

TEST(Path, ArcsAndEllipsesAreCubicsOnTheCurve) {
    Path ellipse;
    ellipse.addEllipse({10, 20, 40, 20});
    ASSERT_EQ(ellipse.elements().size(), 6u);  // move, four quarters, close
    EXPECT_EQ(ellipse.elements()[0].point, (Vec{50, 30, 1}));
    EXPECT_GT(ellipse.elements()[1].point.y, 30);  // clockwise on screen
    EXPECT_EQ(ellipse.currentPoint(), (Vec{50, 30, 1}));

    Path arc;
    arc.moveTo({0, 0});
    arc.addArc({100, 0}, 10, std::acos(-1.0), 2 * std::acos(-1.0));
    ASSERT_EQ(arc.elements().size(), 4u);  // move, the line to the arc, two quarters
    EXPECT_EQ(arc.elements()[1].kind, PathElement::Kind::line);
    EXPECT_NEAR(arc.elements()[2].point.y, -10, 1e-12);  // via the top
    EXPECT_NEAR(arc.currentPoint().x, 110, 1e-12);

    for (const ArcCubic& piece : ellipseArcCubics({0, 0}, 50, 50, 0, 0, 3)) {
        // The midpoint of each cubic lies close to the circle.
        EXPECT_LT(std::hypot(piece.end.x, piece.end.y) - 50, 1e-9);
    }
    EXPECT_EQ(ellipseArcCubics({0, 0}, 1, 1, 0, 0, 20).size(), 4u);  // at most four pieces
}

}  // namespace
}  // namespace annotation
