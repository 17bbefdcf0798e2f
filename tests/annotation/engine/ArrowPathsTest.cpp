#include <gtest/gtest.h>

#include <cmath>

#include "annotation/engine/ArrowPaths.h"

namespace annotation {
namespace {

using Kind = PathBuilder::Kind;

ArrowInfo straightInfo(Vec start, Vec end) {
    ArrowInfo info;
    info.start = {start, start, Arrowhead::none};
    info.end = {end, end, Arrowhead::arrow};
    info.body = StraightBody{start, end};
    info.isValid = true;
    return info;
}

std::vector<Vec> pointsOf(const PathBuilder& path) {
    std::vector<Vec> points;
    for (const auto& command : path.commands()) points.push_back(command.point);
    return points;
}

TEST(ArrowPaths, HeadLength) {
    struct Case {
        double bodyLength;
        double strokeWidth;
        double headLength;
    };
    for (const Case c : {Case{100, 4, 12}, Case{100, 30, 30}, Case{20, 2, 4}}) {
        const ArrowheadPoints points = arrowheadPoints(straightInfo({0, 0}, {c.bodyLength, 0}),
                                                       ArrowTerminal::end, c.strokeWidth);
        EXPECT_EQ(points.point, (Vec{c.bodyLength, 0}));
        EXPECT_DOUBLE_EQ(points.point.x - points.base.x, c.headLength);
        const ArrowheadPoints start = arrowheadPoints(straightInfo({0, 0}, {c.bodyLength, 0}),
                                                      ArrowTerminal::start, c.strokeWidth);
        EXPECT_DOUBLE_EQ(start.base.x, c.headLength);
    }
}

TEST(ArrowPaths, HeadOutlines) {
    // Tip at the origin, base 10 to the left.
    const ArrowheadPoints points{{0, 0}, {-10, 0}};
    const double c30 = 10 * std::cos(M_PI / 6);
    const double s30 = 10 * std::sin(M_PI / 6);
    struct Case {
        Arrowhead kind;
        std::vector<Vec> points;
        bool closed;
    };
    const Case cases[] = {
        {Arrowhead::arrow, {{-c30, -s30}, {0, 0}, {-c30, s30}}, false},
        {Arrowhead::triangle, {{-c30, -s30}, {-c30, s30}, {0, 0}, {-c30, -s30}}, true},
        {Arrowhead::square, {{0, -4.25}, {-8.5, -4.25}, {-8.5, 4.25}, {0, 4.25}, {0, -4.25}}, true},
        {Arrowhead::inverted, {{0, -5}, {-10, 0}, {0, 5}, {0, -5}}, true},
        {Arrowhead::bar, {{0, -5}, {0, 5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const PathBuilder path = arrowheadPath(c.kind, points);
        const std::vector<Vec> actual = pointsOf(path);
        ASSERT_EQ(actual.size(), c.points.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].x, c.points[i].x, 1e-9);
            EXPECT_NEAR(actual[i].y, c.points[i].y, 1e-9);
        }
        EXPECT_EQ(path.commands().back().isClose, c.closed);
    }

    // The dot is a circle of radius 4.5 around (−4.5, 0): two half-circle arcs.
    const PathBuilder dot = arrowheadPath(Arrowhead::dot, points);
    EXPECT_EQ(dot.commands().front().point, (Vec{-9, 0}));
    for (const auto& command : dot.commands()) {
        EXPECT_NEAR(command.point.distance({-4.5, 0}), 4.5, 1e-9);
    }
    // The diamond's far corner lies on the body 0.75·√2·10 from the tip.
    const PathBuilder diamond = arrowheadPath(Arrowhead::diamond, points);
    EXPECT_NEAR(diamond.commands().front().point.x, -7.5 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(diamond.commands().front().point.y, 0, 1e-9);
}

TEST(ArrowPaths, BodyAndGuide) {
    const ArrowInfo straight = straightInfo({0, 0}, {100, 0});
    const PathBuilder body = arrowBodyPath(straight);
    ASSERT_EQ(body.commands().size(), 2u);
    EXPECT_EQ(body.commands()[0].kind, Kind::move);
    EXPECT_EQ(body.commands()[1].kind, Kind::line);
    for (const auto& command : body.commands()) {
        EXPECT_EQ(command.opts, (PathBuilder::CommandOpts{0.0, 0.0}));
    }
    // Drawn by hand, the pinned ends neither move nor round.
    Path drawn;
    body.addDrawPath(drawn, 8, "seed", std::nullopt, std::nullopt, 2);
    for (const PathElement& e : drawn.elements()) {
        EXPECT_TRUE(e.point == (Vec{0, 0}) || e.point == (Vec{100, 0}));
    }
    EXPECT_EQ(arrowHandlePath(straight).commands().back().kind, Kind::line);

    ArrowInfo curved = straight;
    curved.handleArc = ArcInfo{{50, -50}, std::sqrt(5000.0), 0, 0, 0, 1};
    curved.body = *curved.handleArc;
    const PathBuilder guide = arrowHandlePath(curved);
    EXPECT_EQ(guide.commands().back().kind, Kind::cubic);
    EXPECT_NEAR(guide.commands().back().point.x, 100, 1e-9);
    EXPECT_EQ(arrowBodyPath(curved).commands()[1].kind, Kind::cubic);
}

}  // namespace
}  // namespace annotation
