#include <gtest/gtest.h>

#include <cmath>

#include "ShapeFixtures.h"
#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/ArrowLayout.h"

namespace annotation {
namespace {

void expectNear(const Vec& actual, const Vec& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class ArrowLayoutTest : public ::testing::Test {
protected:
    ArrowInfo layout(const std::string& arrowId) {
        const AnnoShape arrow = *document.shape({arrowId});
        return arrowInfo(document, arrow, document.bindingsForArrow({arrowId}));
    }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoDocument document{*metrics};
};

TEST_F(ArrowLayoutTest, BendPicksTheLayout) {
    for (const double bend : {7.999, -7.999, 0.0}) {
        ArrowProps props;
        props.bend = bend;
        document.replaceContents({arrowAt("A", {0, 0}, {100, 0}, props)}, {});
        EXPECT_TRUE(std::holds_alternative<StraightBody>(layout("A").body)) << bend;
    }
    for (const double bend : {8.0, -8.0}) {
        ArrowProps props;
        props.bend = bend;
        document.replaceContents({arrowAt("A", {0, 0}, {100, 0}, props)}, {});
        EXPECT_TRUE(std::holds_alternative<ArcInfo>(layout("A").body)) << bend;
    }
    EXPECT_FALSE(arrowInfo(document, rectangleAt("R", 0, 0, 1, 1), {}).isValid);
}

TEST_F(ArrowLayoutTest, FreeStraightArrow) {
    document.addShape(arrowAt("A", {0, 0}, {100, 0}));
    const ArrowInfo info = layout("A");
    EXPECT_EQ(std::get<StraightBody>(info.body), (StraightBody{{0, 0}, {100, 0}}));
    EXPECT_EQ(info.middle, (Vec{50, 0}));
    EXPECT_TRUE(info.isValid);
    EXPECT_EQ(info.start.handle, info.start.point);
    EXPECT_EQ(info.end.handle, info.end.point);
    EXPECT_EQ(info.end.arrowhead, Arrowhead::arrow);
}

TEST_F(ArrowLayoutTest, HandleArcPassesThroughTheBendHandle) {
    for (const double bend : {20.0, -20.0}) {
        SCOPED_TRACE(bend);
        ArrowProps props;
        props.bend = bend;
        document.replaceContents({arrowAt("A", {0, 0}, {100, 0}, props)}, {});
        const ArrowInfo info = layout("A");
        ASSERT_TRUE(info.handleArc);
        EXPECT_NEAR(info.handleArc->center.distance({50, bend}), info.handleArc->radius, 1e-9);
        EXPECT_TRUE(info.isValid);
        expectNear(info.start.point, {0, 0});
        expectNear(info.end.point, {100, 0});
        // The drawn middle lies on the bend's side of the chord.
        EXPECT_NEAR(info.middle.y, bend, 1e-9);
    }
}

TEST_F(ArrowLayoutTest, CoincidentEndsAreInvalid) {
    for (const double bend : {0.0, 30.0}) {
        ArrowProps props;
        props.bend = bend;
        document.replaceContents({arrowAt("A", {5, 5}, {5, 5.00001}, props)}, {});
        const ArrowInfo info = layout("A");
        EXPECT_FALSE(info.isValid);
        EXPECT_EQ(info.start.point, (Vec{5, 5}));
        EXPECT_EQ(info.end.point, (Vec{5, 5.00001}));
    }
}

TEST_F(ArrowLayoutTest, TerminalsAimAtCentreOrClampedAnchor) {
    document.replaceContents({rectangleAt("R", 100, 0, 100, 50), arrowAt("A", {0, 0}, {10, 0})},
                             {bindingOf("A", "R", ArrowTerminal::end, {0, 1.5}, false)});
    EXPECT_EQ(
        terminalPoints(document, *document.shape({"A"}), document.bindingsForArrow({"A"})).second,
        (Vec{150, 25}));
    document.setBinding(bindingOf("A", "R", ArrowTerminal::end, {0, 1.5}, true));
    expectNear(
        terminalPoints(document, *document.shape({"A"}), document.bindingsForArrow({"A"})).second,
        {100.1, 49.95});

    // Both ends on one shape use their anchors even when not precise.
    document.setBinding(bindingOf("A", "R", ArrowTerminal::start, {0.25, 0.5}, false));
    document.setBinding(bindingOf("A", "R", ArrowTerminal::end, {0.75, 0.5}, false));
    const auto [start, end] =
        terminalPoints(document, *document.shape({"A"}), document.bindingsForArrow({"A"}));
    EXPECT_EQ(start, (Vec{125, 25}));
    EXPECT_EQ(end, (Vec{175, 25}));

    // A binding whose target is gone aims at the arrow's origin.
    document.removeShapes({{"R"}});
    document.setBinding(bindingOf("A", "R", ArrowTerminal::end));
    EXPECT_EQ(
        terminalPoints(document, *document.shape({"A"}), document.bindingsForArrow({"A"})).second,
        (Vec{0, 0}));
}

TEST_F(ArrowLayoutTest, BoundEndKeepsTheBindingGap) {
    // The rectangle's stroke is 2, the arrow's 4: the head stops 10 + 1 + 2 short.
    struct Case {
        Arrowhead head;
        double endX;
    };
    for (const Case c : {Case{Arrowhead::arrow, 87}, Case{Arrowhead::none, 100}}) {
        ArrowProps props;
        props.strokeWidth = 4;
        props.arrowheadEnd = c.head;
        document.replaceContents(
            {rectangleAt("R", 100, 0, 100, 100, 2), arrowAt("A", {0, 50}, {500, 50}, props)},
            {bindingOf("A", "R", ArrowTerminal::end)});
        const ArrowInfo info = layout("A");
        expectNear(info.end.point, {c.endX, 50});
        EXPECT_EQ(info.end.handle, (Vec{150, 50}));
    }
}

TEST_F(ArrowLayoutTest, StartThatMissesItsShapeSitsBeyondTheEnd) {
    // The end's centre lies inside the start rectangle, so the start's segment never leaves it.
    ArrowProps props;
    props.arrowheadEnd = Arrowhead::none;
    document.replaceContents(
        {rectangleAt("S", 0, 0, 100, 100), rectangleAt("E", 60, 45, 60, 10),
         arrowAt("A", {0, 0}, {1, 0}, props)},
        {bindingOf("A", "S", ArrowTerminal::start), bindingOf("A", "E", ArrowTerminal::end)});
    const ArrowInfo info = layout("A");
    expectNear(info.start.point, {70, 50});  // 10 beyond the end's crossing at x = 60
}

TEST_F(ArrowLayoutTest, CrowdedEndsReverseTheirOffsets) {
    // Crossings at x = 10 and x = 30; offsets of 12 would leave 4 < 14 between the heads, so
    // both turn by −1.5 and the heads stand outside the shapes' gap.
    ArrowProps props;
    props.strokeWidth = 2;
    props.arrowheadStart = Arrowhead::triangle;
    document.replaceContents(
        {rectangleAt("L", 0, 0, 10, 10), rectangleAt("R", 30, 0, 10, 10),
         arrowAt("A", {0, 0}, {1, 0}, props)},
        {bindingOf("A", "L", ArrowTerminal::start), bindingOf("A", "R", ArrowTerminal::end)});
    const ArrowInfo info = layout("A");
    expectNear(info.start.point, {-8, 5});
    expectNear(info.end.point, {48, 5});
}

TEST_F(ArrowLayoutTest, CurvedArrowBoundToOneShapeWithAShortArcKeepsItsTerminals) {
    ArrowProps props;
    props.bend = 10;
    document.replaceContents(
        {rectangleAt("R", 0, 0, 100, 100), arrowAt("A", {0, 0}, {1, 0}, props)},
        {bindingOf("A", "R", ArrowTerminal::start, {0.5, 0.5}),
         bindingOf("A", "R", ArrowTerminal::end, {0.55, 0.5})});
    const ArrowInfo info = layout("A");
    EXPECT_TRUE(std::holds_alternative<ArcInfo>(info.body));
    expectNear(info.start.point, {50, 50}, 1e-6);
    expectNear(info.end.point, {55, 50}, 1e-6);
}

TEST_F(ArrowLayoutTest, CircleThroughThreePoints) {
    const ArcInfo arc = arcInfo({0, 0}, {100, 0}, {50, 50}, {});
    expectNear(arc.center, {50, 0});
    EXPECT_DOUBLE_EQ(arc.radius, 50);
    // Collinear points take the fallback centre.
    EXPECT_EQ(arcInfo({0, 0}, {100, 0}, {50, 0}, {7, 8}).center, (Vec{7, 8}));
}

}  // namespace
}  // namespace annotation
