#include <gtest/gtest.h>

#include "ShapeFixtures.h"
#include "annotation/engine/AnnoEditor.h"

namespace annotation {
namespace {

class AnnoEditorBindingTest : public ::testing::Test {
protected:
    void add(AnnoShape shape) { editor.document().addShape(std::move(shape)); }
    std::optional<ArrowBinding> endBinding() {
        return editor.document().bindingsForArrow({"arrow"}).end;
    }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoEditor editor{*metrics};
};

TEST_F(AnnoEditorBindingTest, AnEndBindsToTheLaterOfOverlappingMarks) {
    // Text "Hi" at 20 pt on the fake font covers about (10..31, 10..37).
    const AnnoShape text = shapeAt("text", 10, 10, TextProps{.text = "Hi", .fontSize = 20});
    const AnnoShape box = rectangleAt("box", 0, 0, 100, 100);
    const AnnoShape arrow = arrowAt("arrow", {-50, -50, 1}, {15, 15, 1});
    for (const bool textOnTop : {false, true}) {
        SCOPED_TRACE(textOnTop);
        editor.replaceDocument(
            textOnTop ? std::vector{box, text, arrow} : std::vector{text, box, arrow}, {});
        editor.bindArrowTerminal({"arrow"}, ArrowTerminal::end, true, {15, 15, 1});
        const char* expected = textOnTop ? "text" : "box";
        ASSERT_TRUE(endBinding());
        EXPECT_EQ(endBinding()->toId.raw, expected);
        EXPECT_TRUE(endBinding()->isPrecise);
        EXPECT_FALSE(endBinding()->isExact);
        EXPECT_EQ(editor.hintedBindingId()->raw, expected);
    }
    // Inside the box the anchor is the point's fraction of its bounds.
    editor.bindArrowTerminal({"arrow"}, ArrowTerminal::end, false, {75, 50, 1});
    EXPECT_EQ(endBinding()->normalizedAnchor, (Vec{0.75, 0.5, 1}));
}

TEST_F(AnnoEditorBindingTest, CoversHighlightsAndArrowsHoldNoEnd) {
    add(shapeAt("blur", 0, 0, RedactionProps{.w = 100, .h = 100, .density = 0.5}));
    add(shapeAt("spot", 0, 0, HighlightProps{.w = 100, .h = 100}));
    add(arrowAt("other", {0, 50, 1}, {100, 50, 1}));
    add(arrowAt("arrow", {-50, -50, 1}, {50, 50, 1}));
    editor.document().setBinding(bindingOf("arrow", "blur", ArrowTerminal::end));
    editor.bindArrowTerminal({"arrow"}, ArrowTerminal::end, false, {50, 50, 1});
    EXPECT_FALSE(endBinding()) << "an earlier binding of the end is removed";
    EXPECT_FALSE(editor.hintedBindingId());
}

TEST_F(AnnoEditorBindingTest, AnEndBindsOnlyWithinItsOwnLayer) {
    AnnoShape onCanvas = rectangleAt("box", 0, 0, 100, 100);
    onCanvas.layer = AnnoShapeLayer::canvas;
    add(onCanvas);
    add(arrowAt("arrow", {-50, -50, 1}, {50, 50, 1}));
    editor.bindArrowTerminal({"arrow"}, ArrowTerminal::end, false, {50, 50, 1});
    EXPECT_FALSE(endBinding());
}

TEST_F(AnnoEditorBindingTest, LensClampNarrowsMovesAndCentresWhatCannotFit) {
    EXPECT_EQ(editor.clampDeltaToLens({{0, 0, 10, 10}}, 500, -500), std::pair(500.0, -500.0))
        << "no lens bounds, no limit";
    int asked = 0;
    editor.setLensBounds([&] {
        ++asked;
        return std::optional<Box>(Box{0, 0, 100, 100});
    });
    EXPECT_EQ(editor.clampDeltaToLens({{10, 10, 20, 20}}, 500, -500), std::pair(70.0, -10.0));
    // Wider than the lens: centred on it whatever the delta.
    EXPECT_EQ(editor.clampDeltaToLens({{0, 0, 140, 20}}, 33, 0), std::pair(-20.0, 0.0));
    // Each box narrows what the one before it left; a second box that cannot fit at all is
    // centred on its own range.
    EXPECT_EQ(editor.clampDeltaToLens({{50, 0, 10, 10}, {0, 0, 10, 10}}, -40, 0),
              std::pair(0.0, 0.0));
    EXPECT_EQ(editor.clampDeltaToLens({{0, 0, 10, 10}, {0, 0, 140, 10}}, 95, 0),
              std::pair(-20.0, 0.0));
    EXPECT_EQ(asked, 4);
}

TEST_F(AnnoEditorBindingTest, FittingAMagnifierHalvesItAboutItsCentreThenMovesItIn) {
    editor.setLensBounds([] { return std::optional<Box>(Box{0, 0, 100, 100}); });
    add(shapeAt("lens", 80, 0, MagnifierProps{.w = 200, .h = 100}));
    add(rectangleAt("box", 500, 500, 10, 10));
    editor.fitMagnifierToLens({"lens"});
    // The lens outline is sampled, so its page box is a little narrower than 200 × 100.
    const AnnoShape lens = *editor.document().shape({"lens"});
    EXPECT_NEAR(lens.as<MagnifierProps>()->w, 100, 0.5);
    EXPECT_NEAR(lens.as<MagnifierProps>()->h, 50, 0.25);
    // Halved about its centre (180, 50), then moved left into the lens bounds.
    EXPECT_NEAR(lens.y + lens.as<MagnifierProps>()->h / 2, 50, 1e-9);
    const Box fitted = *editor.document().pageBounds({"lens"});
    EXPECT_NEAR(fitted.maxX(), 100, 1e-9);
    EXPECT_GE(fitted.minX(), 0);

    editor.fitMagnifierToLens({"box"});
    EXPECT_EQ(editor.document().shape({"box"})->x, 500) << "only magnifiers are fitted";
    EXPECT_NEAR(editor.magnifierLensDelta({{"box"}, {"lens"}}, 10, 0).first, 0, 1e-9);
}

}  // namespace
}  // namespace annotation
