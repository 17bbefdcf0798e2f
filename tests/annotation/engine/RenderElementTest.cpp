#include <gtest/gtest.h>

#include <cmath>

#include "ShapeFixtures.h"
#include "annotation/engine/AnnoDocument.h"
#include "annotation/engine/RenderElement.h"

namespace annotation {
namespace {

using PathKind = PathElement::Kind;

int countOf(const Path& path, PathKind kind) {
    int count = 0;
    for (const PathElement& e : path.elements()) count += e.kind == kind;
    return count;
}

Box boundsOf(const Path& path) {
    std::vector<Vec> points;
    for (const PathElement& e : path.elements()) {
        if (e.kind != PathKind::close) points.push_back(e.point);
    }
    return Box::fromPoints(points);
}

class RenderElementTest : public ::testing::Test {
protected:
    RenderElements elementsOf(AnnoShape shape, std::vector<ArrowBinding> bindings = {}) {
        const AnnoShapeID id = shape.id;
        document.replaceContents({std::move(shape)}, std::move(bindings));
        return *document.renderElements(id);
    }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoDocument document{*metrics};
};

TEST_F(RenderElementTest, GeoOutlines) {
    const auto filled = elementsOf(
        shapeAt("G", 0, 0, GeoProps{.fill = AnnoFillStyle::solid, .dash = DashStyle::dashed}));
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0].fill, AnnotationSwatch::defaultRed().color());
    EXPECT_FALSE(filled[0].stroke);
    EXPECT_TRUE(filled[0].dashes.empty());
    EXPECT_EQ(filled[0].strokeWidth, 1);

    struct Case {
        const char* name;
        GeoProps props;
        int cubics;
        Box bounds;
    };
    const Case cases[] = {
        {"radius 0.5 keeps square corners",
         GeoProps{.w = 40, .h = 20, .cornerRadius = 0.5},
         0,
         {0, 0, 40, 20}},
        {"radius is held to half the shorter side",
         GeoProps{.w = 40, .h = 20, .cornerRadius = 100},
         4,
         {0, 0, 40, 20}},
        {"a 0 by 0 box is drawn 1 by 1", GeoProps{.w = 0, .h = 0}, 0, {0, 0, 1, 1}},
        {"an ellipse is two half arcs",
         GeoProps{.geo = GeoKind::ellipse, .w = 40, .h = 20},
         4,
         {0, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto elements = elementsOf(shapeAt("G", 0, 0, c.props));
        ASSERT_EQ(elements.size(), 1u);
        const Path& path = *elements[0].path();
        EXPECT_EQ(countOf(path, PathKind::cubic), c.cubics);
        const Box bounds = boundsOf(path);
        EXPECT_NEAR(bounds.x, c.bounds.x, 1e-9);
        EXPECT_NEAR(bounds.y, c.bounds.y, 1e-9);
        EXPECT_NEAR(bounds.w, c.bounds.w, 1e-9);
        EXPECT_NEAR(bounds.h, c.bounds.h, 1e-9);
        EXPECT_EQ(elements[0].stroke, AnnotationSwatch::defaultRed().color());
        EXPECT_EQ(elements[0].strokeWidth, 8);
    }
    // A stadium: the 10-radius ends meet in the middle of each short side.
    const auto stadium =
        elementsOf(shapeAt("G", 0, 0, GeoProps{.w = 40, .h = 20, .cornerRadius = 100}));
    EXPECT_EQ(stadium[0].path()->elements().front().point, (Vec{10, 0}));

    const auto dashed = elementsOf(shapeAt(
        "G", 0, 0, GeoProps{.w = 100, .h = 100, .strokeWidth = 4, .dash = DashStyle::dashed}));
    EXPECT_EQ(dashed[0].dashes, (std::vector<double>{9, 10.8}));
    EXPECT_EQ(dashed[0].dashPhase, -4);
    const auto drawn = elementsOf(shapeAt("G", 0, 0, GeoProps{.dash = DashStyle::draw}));
    EXPECT_EQ(*drawn[0].path(),
              *elementsOf(shapeAt("G", 0, 0, GeoProps{.dash = DashStyle::draw}))[0].path());
}

TEST_F(RenderElementTest, MarkerStrokes) {
    const AnnotationSwatch yellow{"yellow", "Yellow", 1, 0.9, 0, 0.2};
    const auto dot = elementsOf(shapeAt(
        "M", 0, 0,
        DrawProps{.points = {{3, 4, 0.5}}, .swatch = yellow, .strokeWidth = 12, .isMarker = true}));
    ASSERT_EQ(dot.size(), 1u);
    const Path& path = *dot[0].path();
    ASSERT_EQ(path.elements().size(), 2u);
    EXPECT_NEAR(path.elements()[1].point.x - path.elements()[0].point.x, 0.01, 1e-12);
    EXPECT_EQ(dot[0].stroke, (AnnoColor{1, 0.9, 0, 0.4}));
    EXPECT_EQ(dot[0].strokeWidth, 12);
    EXPECT_FALSE(dot[0].fill);

    EXPECT_TRUE(elementsOf(shapeAt("M", 0, 0, DrawProps{.isMarker = true})).empty());
    EXPECT_TRUE(elementsOf(shapeAt("M", 0, 0, DrawProps{})).empty());
}

TEST_F(RenderElementTest, InkIsAFilledOutline) {
    const auto ink = elementsOf(
        shapeAt("D", 0, 0, DrawProps{.points = {{0, 0}, {50, 10}, {100, 0}}, .isComplete = true}));
    ASSERT_EQ(ink.size(), 1u);
    EXPECT_EQ(ink[0].fill, AnnotationSwatch::defaultRed().color());
    EXPECT_FALSE(ink[0].stroke);
    EXPECT_FALSE(ink[0].path()->isEmpty());
}

TEST_F(RenderElementTest, Arrows) {
    EXPECT_TRUE(elementsOf(arrowAt("A", {5, 5}, {5, 5})).empty());

    ArrowProps props;
    props.dash = DashStyle::dotted;
    props.arrowheadStart = Arrowhead::triangle;
    props.arrowheadEnd = Arrowhead::triangle;
    const auto dotted = elementsOf(arrowAt("A", {0, 0}, {100, 0}, props));
    ASSERT_EQ(dotted.size(), 3u);
    EXPECT_FALSE(dotted[0].dashes.empty());
    EXPECT_FALSE(dotted[0].fill);
    for (int i : {1, 2}) {
        EXPECT_TRUE(dotted[i].dashes.empty());
        EXPECT_EQ(dotted[i].fill, props.swatch.color());
        EXPECT_EQ(dotted[i].stroke, props.swatch.color());
    }

    props.arrowheadStart = Arrowhead::bar;
    props.arrowheadEnd = Arrowhead::arrow;
    const auto open = elementsOf(arrowAt("A", {0, 0}, {100, 0}, props));
    ASSERT_EQ(open.size(), 3u);
    EXPECT_FALSE(open[1].fill);
    EXPECT_FALSE(open[2].fill);
}

TEST_F(RenderElementTest, TextAndCallouts) {
    EXPECT_TRUE(elementsOf(shapeAt("T", 0, 0, TextProps{})).empty());
    const auto plain = elementsOf(shapeAt("T", 0, 0, TextProps{.text = "Hi"}));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<RenderElement::Glyphs>(plain[0].content));
    EXPECT_EQ(plain[0].fill, AnnotationSwatch::defaultRed().color());

    const AnnotationSwatch navy{"navy", "Navy", 0, 0, 0.4, 1};
    struct Case {
        AnnotationSwatch swatch;
        AnnoColor ink;
    };
    for (const Case& c : {Case{AnnotationSwatch::defaultWhite(), AnnoColor::black()},
                          Case{navy, AnnoColor::white()}}) {
        const auto callout = elementsOf(
            shapeAt("T", 0, 0, TextProps{.text = "Hi", .swatch = c.swatch, .isCallout = true}));
        ASSERT_EQ(callout.size(), 3u);
        EXPECT_EQ(callout[0].fill, c.swatch.color());
        EXPECT_EQ(callout[1].fill, c.swatch.color());
        EXPECT_EQ(callout[2].fill, c.ink);
    }
    EXPECT_EQ(elementsOf(shapeAt("T", 0, 0, TextProps{.isCallout = true})).size(), 2u);
}

TEST_F(RenderElementTest, CalloutBubbleAroundItsText) {
    // Font size 10: one line of "abcd" measures 21 by 14 (13.5 rounded up) on the fake font.
    const auto [body, tail] =
        calloutBubble(TextProps{.text = "abcd", .fontSize = 10, .isCallout = true}, *metrics);
    const Box bodyBox = boundsOf(body);
    EXPECT_NEAR(bodyBox.x, -4.2, 1e-9);
    EXPECT_NEAR(bodyBox.y, -2.6, 1e-9);
    EXPECT_NEAR(bodyBox.w, 21 + 8.4, 1e-9);
    EXPECT_NEAR(bodyBox.h, 14 + 5.2, 1e-9);
    const Box tailBox = boundsOf(tail);
    EXPECT_NEAR(tailBox.maxY(), bodyBox.maxY() + 4.2, 1e-9);  // the tip hangs 0.42·fs below
    EXPECT_NEAR(tailBox.y, bodyBox.maxY() - std::min(0.05 * bodyBox.h, 2.0), 1e-9);
}

TEST_F(RenderElementTest, EffectsAreMarkers) {
    const RedactionProps redaction{RedactionKind::pixelate, 10, 20, 0.5};
    EXPECT_EQ(std::get<RedactionProps>(elementsOf(shapeAt("E", 0, 0, redaction))[0].content),
              redaction);
    const auto spot = std::get<RenderElement::Spotlight>(
        elementsOf(shapeAt("E", 0, 0, HighlightProps{30, 40}))[0].content);
    EXPECT_EQ(spot.width, 30);
    EXPECT_EQ(spot.height, 40);
    EXPECT_TRUE(std::holds_alternative<NumberedProps>(
        elementsOf(shapeAt("E", 0, 0, NumberedProps{}))[0].content));
    const auto lens = elementsOf(shapeAt("E", 0, 0, MagnifierProps{}));
    EXPECT_TRUE(std::holds_alternative<MagnifierProps>(lens[0].content));
    EXPECT_FALSE(lens[0].fill);
    EXPECT_FALSE(lens[0].stroke);
}

}  // namespace
}  // namespace annotation
