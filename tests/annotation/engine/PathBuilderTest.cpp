#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "annotation/engine/PathBuilder.h"
#include "annotation/engine/ShapeProps.h"

namespace annotation {
namespace {

using Kind = PathBuilder::Kind;
using ElementKind = PathElement::Kind;

void expectNear(const Vec& actual, const Vec& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(PathBuilder, CloseAddsALineBackUnlessAlreadyThere) {
    PathBuilder open;
    open.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10).close();
    ASSERT_EQ(open.commands().size(), 4u);
    EXPECT_EQ(open.commands().back().kind, Kind::line);
    EXPECT_EQ(open.commands().back().point, (Vec{0, 0}));
    EXPECT_TRUE(open.commands().back().isClose);

    PathBuilder nearlyThere;
    nearlyThere.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10).lineTo(0.0000005, 0).close();
    ASSERT_EQ(nearlyThere.commands().size(), 4u);
    EXPECT_TRUE(nearlyThere.commands().back().isClose);

    PathBuilder noMove;
    noMove.lineTo(5, 5).close();
    EXPECT_EQ(noMove.commands().size(), 1u);
    EXPECT_FALSE(noMove.commands().back().isClose);

    const Path path = open.path();
    ASSERT_EQ(path.elements().size(), 5u);
    EXPECT_EQ(path.elements().back().kind, ElementKind::close);
}

TEST(PathBuilder, ArcBecomesCubicsOnTheCircle) {
    struct Case {
        std::string name;
        double radius;
    };
    // A radius too small for the chord grows until the arc fits: both give the same half circle.
    for (const Case& c : {Case{"fitting radius", 50}, Case{"radius scaled up", 10}}) {
        SCOPED_TRACE(c.name);
        PathBuilder builder;
        builder.moveTo(0, 0).arcTo(c.radius, c.radius, 0,
                                   ArcFlags{.largeArc = false, .sweep = true}, 100, 0);
        ASSERT_EQ(builder.commands().size(), 3u);
        EXPECT_EQ(builder.commands()[1].kind, Kind::cubic);
        expectNear(builder.commands().back().point, {100, 0});
        const std::vector<Vec> points = builder.vertices(12);
        ASSERT_EQ(points.size(), 25u);
        for (const Vec& p : points) EXPECT_NEAR(std::hypot(p.x - 50, p.y), 50, 0.03);
        EXPECT_LT(points[12].y, -49.9);  // sweep: over the top on the y-down canvas
    }

    PathBuilder ellipse;
    ellipse.moveTo(0, 0).arcTo(100, 50, 0, ArcFlags{.largeArc = true, .sweep = false}, 100, 50);
    EXPECT_EQ(ellipse.commands().size(), 4u);  // three quarters of a turn
    expectNear(ellipse.commands().back().point, {100, 50});
}

TEST(PathBuilder, DegenerateArcs) {
    PathBuilder empty;
    empty.arcTo(10, 10, 0, {}, 5, 5);
    EXPECT_TRUE(empty.commands().empty());

    PathBuilder sameEnd;
    sameEnd.moveTo(5, 5).arcTo(10, 10, 0, {}, 5, 5);
    EXPECT_EQ(sameEnd.commands().size(), 1u);

    PathBuilder flat;
    const PathBuilder::CommandOpts opts{.offset = 1, .roundness = 2};
    flat.moveTo(0, 0).arcTo(0, 10, 0, {}, 5, 5, 0.5, opts);
    ASSERT_EQ(flat.commands().size(), 2u);
    EXPECT_EQ(flat.commands()[1].kind, Kind::line);
    EXPECT_EQ(flat.commands()[1].point, (Vec{5, 5, 0.5}));
    EXPECT_EQ(flat.commands()[1].opts, opts);
}

TEST(PathBuilder, SamplingGivesSamplesPerCurve) {
    PathBuilder builder;
    builder.moveTo(0, 0).arcTo(50, 50, 0, ArcFlags{.sweep = true}, 50, 50);
    ASSERT_EQ(builder.commands().size(), 2u);
    const std::vector<Vec> points = builder.vertices(12);
    ASSERT_EQ(points.size(), 13u);
    EXPECT_EQ(points.back(), builder.commands().back().point);
    EXPECT_EQ(builder.vertices(0).size(), 2u);  // at least one sample per curve
}

TEST(PathBuilder, DashPatternsFitEachSegment) {
    struct Case {
        std::string name;
        DashStyle style;
        double length;
        std::vector<double> dashes;
        double phase;
    };
    const double dottedDash = 100.04 / 12 / 200;
    const Case cases[] = {
        {"dashed 100", DashStyle::dashed, 100, {9, 10.8}, -4},
        {"dashed 20: three equal parts", DashStyle::dashed, 20, {25.0 / 3, 25.0 / 3}, -2.5},
        {"dashed 10: too short, solid", DashStyle::dashed, 10, {12.5, 0}, -1.25},
        {"dotted 100",
         DashStyle::dotted,
         100,
         {dottedDash, (100.04 - 12 * dottedDash) / 11},
         -0.02},
        {"solid", DashStyle::solid, 100, {}, 0},
        {"draw", DashStyle::draw, 100, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathBuilder builder;
        builder.moveTo(0, 0).lineTo(c.length, 0);
        const std::vector<PathBuilder::DashedSegment> segments = builder.dashedSegments(c.style, 4);
        ASSERT_EQ(segments.size(), 1u);
        ASSERT_EQ(segments[0].dashes.size(), c.dashes.size());
        for (size_t i = 0; i < c.dashes.size(); ++i)
            EXPECT_NEAR(segments[0].dashes[i], c.dashes[i], 1e-9);
        EXPECT_NEAR(segments[0].phase, c.phase, 1e-12);
    }
}

TEST(PathBuilder, DashedSegmentsSkipMovesAndEmptySegments) {
    PathBuilder builder;
    builder.moveTo(0, 0).lineTo(100, 0).lineTo(100, 0).moveTo(0, 50).lineTo(0, 150).close();
    const std::vector<PathBuilder::DashedSegment> segments =
        builder.dashedSegments(DashStyle::dashed, 4);
    ASSERT_EQ(segments.size(),
              3u);  // two sides and the closing line; the zero-length line is dropped
    EXPECT_EQ(segments[1].path.elements().front().point, (Vec{0, 50}));
    EXPECT_EQ(segments[1].path.elements().back().point, (Vec{0, 150}));

    // A zero stroke width leaves no room for a dash: every segment is drawn solid.
    for (const auto& segment : builder.dashedSegments(DashStyle::dotted, 0))
        EXPECT_TRUE(segment.dashes.empty());
}

TEST(PathBuilder, HandDrawnRectangleRoundsEveryCorner) {
    PathBuilder builder;
    builder.moveTo(0, 0).lineTo(100, 0).lineTo(100, 40).lineTo(0, 40).close();
    Path path;
    builder.addDrawPath(path, 4, "", 0, std::nullopt, 1);  // no jitter; roundness 8

    const std::vector<PathElement>& e = path.elements();
    ASSERT_EQ(e.size(), 9u);  // move, then a line and a corner curve per side
    EXPECT_EQ(e[0].kind, ElementKind::move);
    expectNear(e[0].point, {8, 0});  // the start corner is rounded too
    expectNear(e[1].point, {92, 0});
    EXPECT_EQ(e[2].kind, ElementKind::quad);
    expectNear(e[2].control1, {100, 0});
    expectNear(e[2].point, {100, 8});
    expectNear(e[8].point, {8, 0});  // the closing line ends where the first side began

    // A short side limits its corner curves to a quarter of its length.
    PathBuilder narrow;
    narrow.moveTo(0, 0).lineTo(100, 0).lineTo(100, 12).lineTo(0, 12).close();
    Path narrowPath;
    narrow.addDrawPath(narrowPath, 4, "", 0, std::nullopt, 1);
    expectNear(narrowPath.elements()[2].point, {100, 3});
}

TEST(PathBuilder, HandDrawnJitterIsSeeded) {
    PathBuilder builder;
    builder.moveTo(0, 0).lineTo(200, 0).lineTo(200, 120).lineTo(0, 120).close();
    const auto draw = [&](const std::string& seed, int passes) {
        Path path;
        builder.addDrawPath(path, 8, seed, std::nullopt, std::nullopt, passes);
        return path;
    };
    const Path first = draw("4F2C-arrow", 2);
    EXPECT_EQ(first, draw("4F2C-arrow", 2));
    EXPECT_NE(first, draw("4F2C-arrox", 2));
    EXPECT_NE(first, draw("", 2));
    ASSERT_EQ(first.elements().size(), 18u);
    // The two passes jitter differently.
    EXPECT_NE(first.elements()[0].point, first.elements()[9].point);
    // The jitter stays within the offset (8 / 3) of where the corner curve would start.
    EXPECT_LE(std::hypot(first.elements()[0].point.x - 16, first.elements()[0].point.y),
              8.0 / 3 + 1e-9);
    // A non-ASCII seed is read by its code units and is just as repeatable.
    EXPECT_EQ(draw("Pfeil-\xC3\xA4-\xF0\x9F\x99\x82", 1),
              draw("Pfeil-\xC3\xA4-\xF0\x9F\x99\x82", 1));
}

TEST(PathBuilder, HandDrawnWithoutOffsetOrRoundnessRetracesTheCommands) {
    PathBuilder builder;
    const PathBuilder::CommandOpts exact{.offset = 0, .roundness = 0};
    builder.moveTo(0, 0, 1, exact).lineTo(50, 10, 1, exact).lineTo(100, 0, 1, exact);
    Path path;
    builder.addDrawPath(path, 8, "id", std::nullopt, std::nullopt, 2);
    Path expected;
    for (int pass = 0; pass < 2; ++pass) {
        expected.moveTo({0, 0});
        expected.lineTo({50, 10});
        expected.lineTo({100, 0});
    }
    EXPECT_EQ(path, expected);
}

}  // namespace
}  // namespace annotation
