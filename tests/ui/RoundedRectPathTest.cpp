#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ui/RoundedRectPath.h"

namespace ui {
namespace {

int curveCount(const QPainterPath& path) {
    int curves = 0;
    for (int i = 0; i < path.elementCount(); ++i) curves += path.elementAt(i).isCurveTo() ? 1 : 0;
    return curves;
}

// Each quarter arc lies on the circle of its corner: sample the path near the corner's diagonal.
double cornerInset(const QPainterPath& path, QPointF corner, QPointF inward) {
    // Walks from the corner along the diagonal until the path encloses the point.
    for (double t = 0; t < 100; t += 0.01) {
        if (path.contains(corner + inward * t)) return t;
    }
    return -1;
}

TEST(RoundedRectPathTest, cornersTakeTheirOwnRadiusHeldAtHalfTheShorterSide) {
    struct Case {
        std::string name;
        QRectF rect;
        PerCornerRadii radii;
        // Expected radius at (minX,maxY), (maxX,maxY), (minX,minY), (maxX,minY).
        std::array<double, 4> expected;
    };
    const std::vector<Case> cases{
        {"capsule", {0, 0, 100, 40}, {50, 50, 50, 50}, {20, 20, 20, 20}},
        {"top small, bottom large", {0, 0, 200, 100}, {4, 4, 12, 12}, {4, 4, 12, 12}},
        {"one sharp corner", {10, 20, 200, 100}, {0, 8, 8, 8}, {0, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath path = roundedRectPath(c.rect, c.radii);
        EXPECT_EQ(path.boundingRect(), c.rect);
        const QRectF r = c.rect;
        const std::array<std::pair<QPointF, QPointF>, 4> corners{{
            {{r.left(), r.bottom()}, {1, -1}},
            {{r.right(), r.bottom()}, {-1, -1}},
            {{r.left(), r.top()}, {1, 1}},
            {{r.right(), r.top()}, {-1, 1}},
        }};
        for (size_t i = 0; i < 4; ++i) {
            // A circle of radius ρ leaves ρ(1 − 1/√2) of the diagonal outside, per axis.
            const double inset = cornerInset(path, corners[i].first, corners[i].second);
            EXPECT_NEAR(inset, c.expected[i] * (1 - 1 / std::sqrt(2.0)), 0.05) << "corner " << i;
        }
    }
}

TEST(RoundedRectPathTest, zeroRadiiGiveThePlainRectangleAndAFlatRectangleALine) {
    const QPainterPath plain = roundedRectPath({0, 0, 50, 30}, {});
    EXPECT_EQ(curveCount(plain), 0);
    EXPECT_EQ(plain.boundingRect(), QRectF(0, 0, 50, 30));
    EXPECT_TRUE(plain.contains(QPointF(0.01, 29.99)));

    const QPainterPath flat = roundedRectPath({5, 5, 80, 0}, {10, 10, 10, 10});
    EXPECT_EQ(curveCount(flat), 0);
    EXPECT_EQ(flat.boundingRect(), QRectF(5, 5, 80, 0));
}

}  // namespace
}  // namespace ui
