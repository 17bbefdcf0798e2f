#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "annotation/engine/Geometry2d.h"

namespace annotation {
namespace {

constexpr double kPi = std::numbers::pi;

double angleOf(const Vec& point, const Vec& center) {
    return std::atan2(point.y - center.y, point.x - center.x);
}

TEST(Geometry2d, CurvesAreSampledByOutlineLength) {
    struct Case {
        std::string name;
        std::shared_ptr<Geometry2d> geometry;
        size_t vertices;
    };
    const Case cases[] = {
        {"circle r10 raised to 8", std::make_shared<Circle2d>(0, 0, 10), 8},
        {"circle r30", std::make_shared<Circle2d>(0, 0, 30), 10},
        {"circle r100", std::make_shared<Circle2d>(0, 0, 100), 32},
        {"ellipse 200x200", std::make_shared<Ellipse2d>(200, 200), 32},
        {"ellipse 400x100", std::make_shared<Ellipse2d>(400, 100), 43},
        {"ellipse 100x60", std::make_shared<Ellipse2d>(100, 60), 13},
        {"ellipse 0x0", std::make_shared<Ellipse2d>(0, 0), 8},
        {"arc r100 quarter",
         std::make_shared<Arc2d>(Vec{0, 0}, Vec{100, 0}, Vec{0, 100}, ArcFlags{}), 9},
        {"arc r100 half", std::make_shared<Arc2d>(Vec{0, 0}, Vec{100, 0}, Vec{-100, 0}, ArcFlags{}),
         17},
        // A corrupt size can't ask for billions of vertices.
        {"huge circle capped", std::make_shared<Circle2d>(0, 0, 1e12),
         Geometry2d::kMaxSampledVertices},
        {"huge ellipse capped", std::make_shared<Ellipse2d>(1e12, 5),
         Geometry2d::kMaxSampledVertices},
        {"NaN circle minimum", std::make_shared<Circle2d>(0, 0, std::nan("")), 8},
        {"infinite ellipse minimum", std::make_shared<Ellipse2d>(INFINITY, 10), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.geometry->vertices().size(), c.vertices);
    }
}

TEST(Geometry2d, EllipseVerticesStayInTheirBox) {
    const Ellipse2d empty(0, 0);
    EXPECT_EQ(empty.bounds(), (Box{0, 0, 0, 0}));
    EXPECT_EQ(empty.vertices().front(), (Vec{1, 0.5, 1}));  // on the circle of diameter 1
    for (const Vec& v : empty.vertices()) EXPECT_NEAR(std::hypot(v.x - 0.5, v.y - 0.5), 0.5, 1e-9);

    const Ellipse2d wide(400, 100);
    EXPECT_EQ(wide.vertices().front(), (Vec{400, 50, 1}));
    EXPECT_GT(wide.vertices()[1].y, 50);  // runs toward increasing y first
    for (const Vec& v : wide.vertices()) {
        EXPECT_GE(v.x, 0);
        EXPECT_LE(v.x, 400);
        EXPECT_GE(v.y, 0);
        EXPECT_LE(v.y, 100);
    }
    const Ellipse2d notANumber(std::nan(""), 10);
    for (const Vec& v : notANumber.vertices()) EXPECT_EQ(v.x, 0);  // NaN becomes 0
}

TEST(Geometry2d, ArcRunsFromStartThroughItsMeasure) {
    const Vec center{0, 0};
    const Arc2d backwards(center, {50, 0}, {25, -50 * std::sin(kPi / 3)}, ArcFlags{});
    EXPECT_NEAR(backwards.measure, -kPi / 3, 1e-12);
    ASSERT_EQ(backwards.vertices().size(), 9u);
    EXPECT_LT(angleOf(backwards.vertices()[1], center), 0);  // toward decreasing angle
    EXPECT_NEAR(angleOf(backwards.vertices().back(), center), -kPi / 3, 1e-12);

    // The large arc with sweep goes the long way round, clockwise on screen.
    const Arc2d large(center, {100, 0}, {0, -100}, ArcFlags{.largeArc = true, .sweep = true});
    EXPECT_NEAR(large.measure, 3 * kPi / 2, 1e-12);
    const Arc2d largeBack(center, {100, 0}, {0, 100}, ArcFlags{.largeArc = true, .sweep = false});
    EXPECT_NEAR(largeBack.measure, -3 * kPi / 2, 1e-12);
}

TEST(Geometry2d, NearestPoints) {
    const Edge2d edge({0, 0, 0.5}, {10, 0});
    EXPECT_EQ(edge.nearestPoint({5, 5}), (Vec{5, 0, 1}));
    EXPECT_EQ(edge.nearestPoint({-3, 4}), (Vec{0, 0, 0.5}));  // the start with its own z
    EXPECT_EQ(Edge2d({2, 2, 0.3}, {2, 2}).nearestPoint({9, 9}), (Vec{2, 2, 0.3}));

    const Circle2d circle(0, 0, 10);
    EXPECT_EQ(circle.nearestPoint({10, 10}), (Vec{20, 10, 1}));  // its own centre
    EXPECT_EQ(circle.nearestPoint({10, -5}), (Vec{10, 0, 1}));

    const Arc2d arc({0, 0}, {100, 0}, {0, 100}, ArcFlags{});
    EXPECT_EQ(arc.nearestPoint({100, -50}), arc.start);
    EXPECT_EQ(arc.nearestPoint({-50, 100}), arc.end);
    const Vec middle = arc.nearestPoint({10, 10});
    EXPECT_NEAR(middle.x, 100 / std::sqrt(2), 1e-9);
    EXPECT_NEAR(middle.y, 100 / std::sqrt(2), 1e-9);

    // The first of equally near candidates wins; a single point answers with itself.
    const Polygon2d square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(square.nearestPoint({5, 5}), (Vec{5, 0, 1}));
    EXPECT_EQ(Polyline2d({}).nearestPoint({3, 4, 0.2}), (Vec{3, 4, 0.2}));
    EXPECT_EQ(Polyline2d({{1, 1, 0.7}}).nearestPoint({3, 4}), (Vec{1, 1, 0.7}));
}

TEST(Geometry2d, ArcParameterOfDirections) {
    struct Case {
        std::string name;
        double measure, angleStart, angleEnd, angle, expected;
    };
    const Case cases[] = {
        {"middle of a quarter", kPi / 2, 0, kPi / 2, kPi / 4, 0.5},
        {"just before the start snaps to 0", kPi / 2, 0, kPi / 2, -0.1, 0},
        {"opposite side snaps to the end", kPi / 2, 0, kPi / 2, -2.5, 1},
        {"backward arc", -kPi / 2, 0, -kPi / 2, -kPi / 4, 0.5},
        {"large arc, past the start", 3 * kPi / 2, 0, -kPi / 2, kPi, 2.0 / 3},
        {"large arc, inside the gap near the end", 3 * kPi / 2, 0, -kPi / 2, -kPi / 2 + 0.1,
         1 + 0.1 / (3 * kPi / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(arcParameter(c.measure, c.angleStart, c.angleEnd, c.angle), c.expected, 1e-12);
    }
}

TEST(Geometry2d, HitTests) {
    struct Case {
        std::string name;
        std::shared_ptr<Geometry2d> geometry;
        Vec point;
        double margin;
        bool includeInterior;
        bool hits;
    };
    const auto ring = std::make_shared<Circle2d>(-10, -10, 10);  // centre (0, 0)
    const auto small = std::make_shared<Circle2d>(-3, -3, 3);
    const auto outline = std::make_shared<Rectangle2d>(0, 0, 100, 100);
    const auto filled = std::make_shared<Rectangle2d>(0, 0, 100, 100, true);
    const auto edge = std::make_shared<Edge2d>(Vec{0, 0}, Vec{10, 0});
    const Case cases[] = {
        {"ring: 9 from centre, margin 1", ring, {9, 0}, 1, false, true},
        {"ring: 9 from centre, margin 0.5", ring, {9, 0}, 0.5, false, false},
        {"ring: outside by 1, margin 1", ring, {0, 11}, 1, false, true},
        {"ring: interior counted", ring, {2, 0}, 0, true, true},
        {"ring: interior not counted", ring, {2, 0}, 0, false, false},
        {"small circle, wide margin: centre", small, {0, 0}, 5, false, true},
        {"small circle, wide margin: 8 away", small, {8, 0}, 5, false, true},
        {"small circle, wide margin: past 8", small, {8.1, 0}, 5, false, false},
        {"unfilled rectangle, inside", outline, {50, 50}, 2, false, false},
        {"unfilled rectangle, interior counted", outline, {50, 50}, 2, true, true},
        {"filled rectangle, inside", filled, {50, 50}, 0, false, true},
        {"rectangle edge within margin", outline, {50, 101}, 2, false, true},
        {"edge: negative margin compares squares", edge, {5, 2}, -2, false, true},
        {"polyline: negative margin outside", outline, {50, -1}, -2, false, false},
        {"polyline: negative margin near the edge inside", filled, {50, 1}, -2, false, false},
        {"polyline: negative margin deep inside", filled, {50, 50}, -2, false, true},
        {"one-point polyline never hits",
         std::make_shared<Polyline2d>(std::vector<Vec>{{0, 0}}),
         {0, 0},
         1e9,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.geometry->hitTest(c.point, c.margin, c.includeInterior), c.hits);
    }
    EXPECT_EQ(Polyline2d({{0, 0}}).distance({0, 0}, false), INFINITY);
    EXPECT_EQ(filled->distance({50, 10}, false), -10);
}

TEST(Geometry2d, PointInPolygonWinding) {
    const std::vector<Vec> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Vec> reversed(square.rbegin(), square.rend());
    EXPECT_TRUE(pointInPolygon({5, 5}, square));
    EXPECT_TRUE(pointInPolygon({5, 5}, reversed));
    EXPECT_FALSE(pointInPolygon({15, 5}, square));
    EXPECT_FALSE(pointInPolygon({0, 0}, {}));
    // A loop that turns back over itself: its vertices count as inside, and so does the part
    // it winds round twice.
    const std::vector<Vec> bowtie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    EXPECT_TRUE(pointInPolygon({10, 0}, bowtie));
    EXPECT_TRUE(pointInPolygon({0, 10}, bowtie));
    const std::vector<Vec> doubleLoop{{0, 0}, {10, 0}, {10, 10}, {0, 10},
                                      {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pointInPolygon({5, 5}, doubleLoop));
}

TEST(Geometry2d, MarqueeOverlap) {
    const std::vector<Vec> insideMarquee{{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    const std::vector<Vec> acrossEdge{{-10, 40}, {10, 40}, {10, 60}, {-10, 60}};
    const std::vector<Vec> aroundCorner{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    const std::vector<Vec> away{{200, 200}, {210, 200}, {210, 210}, {200, 210}};
    const Rectangle2d filled(0, 0, 100, 100, true);
    const Rectangle2d outline(0, 0, 100, 100);
    const Edge2d line({-20, 50}, {20, 50});

    EXPECT_TRUE(filled.overlaps(insideMarquee));
    EXPECT_FALSE(outline.overlaps(insideMarquee));
    EXPECT_TRUE(outline.overlaps(acrossEdge));
    EXPECT_TRUE(outline.overlaps(aroundCorner));
    EXPECT_FALSE(filled.overlaps(away));
    EXPECT_TRUE(line.overlaps(acrossEdge));
    EXPECT_FALSE(line.overlaps(insideMarquee));
    // A filled shape whose centre lies outside the marquee but whose edge crosses it.
    EXPECT_TRUE(filled.overlaps({{90, -10}, {110, -10}, {110, 10}, {90, 10}}));

    EXPECT_TRUE(filled.overlaps({}));
    EXPECT_FALSE(outline.overlaps({}));
    EXPECT_FALSE(line.overlaps({}));
}

TEST(Geometry2d, CrossingsFollowTheSampledOutline) {
    const Circle2d circle(0, 0, 100);  // centre (100, 100)
    const std::vector<Vec> through = circle.segmentCrossings({-50, 101}, {250, 101});
    ASSERT_EQ(through.size(), 2u);
    for (const Vec& p : through) EXPECT_NEAR(std::fabs(p.x - 100), 100, 1);
    EXPECT_TRUE(circle.segmentCrossings({90, 100}, {110, 100}).empty());

    const Arc2d arc({0, 0}, {100, 0}, {0, 100}, ArcFlags{});
    EXPECT_EQ(arc.segmentCrossings({0, 0}, {200, 150}).size(), 1u);  // open: no closing edge
    EXPECT_EQ(arc.circleCrossings({0, 0}, 50).size(), 0u);
    EXPECT_EQ(Rectangle2d(0, 0, 100, 100).circleCrossings({0, 0}, 50).size(), 2u);
}

TEST(Geometry2d, GroupAnswersForItsChildren) {
    const Group2d empty({});
    EXPECT_EQ(empty.bounds(), Box{});
    EXPECT_TRUE(empty.vertices().empty());
    EXPECT_EQ(empty.nearestPoint({3, 4}), (Vec{3, 4}));
    EXPECT_FALSE(empty.hitTest({0, 0}, 100, true));

    const auto left = std::make_shared<Rectangle2d>(0, 0, 10, 10, true);
    const auto right = std::make_shared<Edge2d>(Vec{100, 0}, Vec{100, 10});
    const Group2d group({left, right});
    EXPECT_EQ(group.bounds(), (Box{0, 0, 100, 10}));
    EXPECT_EQ(group.vertices().size(), 6u);
    EXPECT_EQ(group.nearestPoint({90, 5}), (Vec{100, 5}));
    EXPECT_TRUE(group.hitTest({5, 5}, 0, false));
    EXPECT_TRUE(group.hitTest({101, 5}, 2, false));
    EXPECT_EQ(group.segmentCrossings({-5, 5}, {105, 5}).size(), 3u);
    EXPECT_TRUE(group.overlaps({{2, 2}, {3, 2}, {3, 3}}));
}

TEST(Geometry2d, TransformedGeometryMapsQueriesAndMargins) {
    const auto box = std::make_shared<Rectangle2d>(0, 0, 10, 10);
    // Doubled, then moved to (100, 0): the box covers (100, 0)–(120, 20).
    const TransformedGeometry2d moved(box, Mat{2, 0, 0, 2, 100, 0});
    EXPECT_EQ(moved.scale(), 2);
    EXPECT_EQ(moved.bounds(), (Box{100, 0, 20, 20}));
    EXPECT_EQ(moved.nearestPoint({110, -5}), (Vec{110, 0, 1}));
    EXPECT_TRUE(moved.hitTest({110, -3}, 4, false));  // margin 4 is 2 in the box's own space
    EXPECT_FALSE(moved.hitTest({110, -5}, 4, false));
    EXPECT_TRUE(moved.isClosed());
    const std::vector<Vec> crossings = moved.segmentCrossings({90, 10}, {130, 10});
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_EQ(crossings[0].x, 120);
    EXPECT_EQ(crossings[1].x, 100);
}

}  // namespace
}  // namespace annotation
