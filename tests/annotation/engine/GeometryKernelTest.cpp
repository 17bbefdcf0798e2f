#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "annotation/engine/Box.h"
#include "annotation/engine/Crossings.h"
#include "annotation/engine/Mat.h"
#include "annotation/engine/Vec.h"

namespace annotation {
namespace {

namespace json = foundation::json;

TEST(Vec, EqualityIncludesPressureAndUnitOfZero) {
    EXPECT_NE((Vec{1, 2, 0.5}), (Vec{1, 2, 1}));
    EXPECT_EQ((Vec{0, 0}).unit(), (Vec{0, 0}));
    EXPECT_EQ((Vec{3, 4}).length(), 5);
    const Vec turned = Vec{2, 1}.rotated(std::numbers::pi / 2, Vec{1, 1});
    EXPECT_NEAR(turned.x, 1, 1e-12);
    EXPECT_NEAR(turned.y, 2, 1e-12);  // clockwise on screen: +x turns toward +y
}

TEST(Vec, StoredForm) {
    EXPECT_EQ(json::decode<Vec>(R"({"x":1,"y":2,"z":0.5,"other":true})", json::Coding::Session).value(),
              (Vec{1, 2, 0.5}));
    EXPECT_FALSE(json::decode<Vec>(R"({"x":1,"y":2})", json::Coding::Session).has_value());
    EXPECT_FALSE(json::decode<Vec>(R"({"x":1,"y":"2","z":1})", json::Coding::Session).has_value());
    EXPECT_FALSE(json::decode<Vec>(R"({"x":1e999,"y":2,"z":1})", json::Coding::Session).has_value());
    EXPECT_EQ(json::encode(Vec{1, 2.5}, json::Coding::Session).value(), R"({"x":1,"y":2.5,"z":1})");
}

TEST(Box, FromPointsAndUnion) {
    EXPECT_EQ(Box::fromPoints({}), Box{});
    EXPECT_EQ(Box::fromPoints({{3, 4}}), (Box{3, 4, 0, 0}));
    EXPECT_EQ(Box::fromPoints({{3, 4}, {std::nan(""), 9}, {1, -2}}), (Box{1, -2, 2, 11}));
    EXPECT_EQ(Box::unite({}), Box{});
    EXPECT_EQ(Box::unite({{0, 0, 2, 2}, {5, 5, 1, 1}}), (Box{0, 0, 6, 6}));
}

TEST(Mat, ProductInverseAndDecomposition) {
    const Mat m = Mat::shapeMatrix(10, 20, std::numbers::pi / 6);
    const Mat roundTrip = m.multiplied(m.inverted());
    EXPECT_NEAR(roundTrip.a, 1, 1e-12);
    EXPECT_NEAR(roundTrip.e, 0, 1e-12);
    EXPECT_EQ(m.apply(std::vector<Vec>{{0, 0, 0.3}})[0], (Vec{10, 20, 0.3}));

    const MatDecomposition turned = Mat::shapeMatrix(5, 6, -std::numbers::pi / 2).decomposed();
    EXPECT_NEAR(turned.rotation, -std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(turned.scaleX, 1, 1e-12);
    EXPECT_NEAR(turned.scaleY, 1, 1e-12);
    EXPECT_EQ((Mat{0, 0, 0, 0, 5, 6}).decomposed(), (MatDecomposition{5, 6, 0, 0, 0}));
    const MatDecomposition columnOnly = (Mat{0, 0, 0, 2, 0, 0}).decomposed();
    EXPECT_NEAR(columnOnly.rotation, std::numbers::pi / 2 + std::acos(0.0), 1e-12);
    EXPECT_EQ(columnOnly.scaleY, 2);
}

TEST(Angles, NormaliseAndSweep) {
    EXPECT_FALSE(std::signbit(normalizedAngle(-0.0)));
    EXPECT_NEAR(normalizedAngle(-std::numbers::pi / 2), 3 * std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(angleSweepForward(1, 1), 0);
    EXPECT_NEAR(angleSweepBackward(1, 1), 2 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(angleSweepForward(3 * std::numbers::pi / 2, std::numbers::pi / 2), std::numbers::pi, 1e-12);
    EXPECT_NEAR(angleSweepBackward(3 * std::numbers::pi / 2, std::numbers::pi / 2), std::numbers::pi, 1e-12);
    EXPECT_NEAR(angleSweepForward(std::numbers::pi / 2, 3 * std::numbers::pi / 2), std::numbers::pi, 1e-12);
    EXPECT_NEAR(angleSweepForward(0.5, 0.25), 2 * std::numbers::pi - 0.25, 1e-12);
}

TEST(Crossings, SegmentAgainstPaths) {
    const std::vector<Vec> square{{2, -1}, {4, -1}, {4, 1}, {2, 1}};
    const auto hits = segmentCrossingsClosed({0, 0}, {10, 0}, square);
    ASSERT_TRUE(hits.has_value());
    EXPECT_EQ(*hits, (std::vector<Vec>{{4, 0}, {2, 0}}));  // right edge first, in edge order

    const std::vector<Vec> diamond{{5, -1}, {6, 0}, {5, 1}, {4, 0}};
    EXPECT_EQ(segmentCrossingsClosed({0, -1}, {10, -1}, diamond).value(), (std::vector<Vec>{{5, -1}}));

    // Starting on the line of the edge gives nothing from that edge.
    EXPECT_EQ(segmentCrossingsOpen({2, 0}, {2, 5}, {{0, 0}, {4, 0}}), std::nullopt);
    EXPECT_EQ(segmentCrossingsOpen({0, 0}, {1, 1}, {{0, 5}}), std::nullopt);
    EXPECT_EQ(segmentCrossingsClosed({0, 0}, {1, 1}, {}), std::nullopt);
}

TEST(Crossings, CircleAgainstPaths) {
    EXPECT_EQ(circleCrossingsOpen({0, 0}, 1, {{-2, 1}, {2, 1}}), std::nullopt) << "tangent";
    const auto through = circleCrossingsOpen({0, 0}, 1, {{-2, 0}, {2, 0}});
    ASSERT_TRUE(through.has_value());
    EXPECT_EQ(*through, (std::vector<Vec>{{1, 0}, {-1, 0}}));
    EXPECT_EQ(circleCrossingsClosed({0, 0}, 10, {{-1, -1}, {1, -1}, {1, 1}}), std::nullopt) << "path inside";
}

TEST(Crossings, PathsCross) {
    const std::vector<Vec> a{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const std::vector<Vec> touching{{2, 0}, {4, 0}, {4, 2}, {2, 2}};
    const std::vector<Vec> inside{{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}};
    const std::vector<Vec> overlapping{{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    EXPECT_FALSE(pathsCrossClosedClosed(a, touching));
    EXPECT_FALSE(pathsCrossClosedClosed(a, inside));
    EXPECT_TRUE(pathsCrossClosedClosed(a, overlapping));
    EXPECT_FALSE(pathsCrossClosedClosed(a, {}));
    EXPECT_TRUE(pathsCrossClosedOpen(a, {{1, -1}, {1, 1}}));
    EXPECT_FALSE(pathsCrossClosedOpen(a, {{1, -1}}));
}

}  // namespace
}  // namespace annotation
