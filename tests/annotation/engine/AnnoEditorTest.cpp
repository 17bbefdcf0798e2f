#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "ShapeFixtures.h"
#include "annotation/engine/AnnoEditor.h"

namespace annotation {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

PointerInfo pointerAt(Vec page) {
    PointerInfo info;
    info.pagePoint = page;
    info.canvasPagePoint = page;
    info.picturePagePoint = page;
    return info;
}

AnnoViewport viewportAtScale(double scale) {
    return {.imageFrame = {0, 0, 100 * scale, 100 * scale}, .imageWidth = 100, .imageHeight = 100};
}

class AnnoEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor.setOnChange([this] { ++changes; });
    }
    void add(AnnoShape shape) { editor.document().addShape(std::move(shape)); }
    void select(std::initializer_list<const char*> ids) {
        AnnoShapeIDSet set;
        for (const char* id : ids) set.insert({id});
        editor.setSelectedIds(std::move(set));
    }
    AnnoShape stored(const char* id) { return *editor.document().shape({id}); }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoEditor editor{*metrics};
    int changes = 0;
};

TEST_F(AnnoEditorTest, NewEditorHasTheDefaultToolStyleAndEmptyState) {
    EXPECT_EQ(editor.tool(), AnnotationTool::rectangle);
    const AnnoCurrentStyle& style = editor.currentStyle();
    EXPECT_EQ(style.currentDash, DashStyle::draw);
    EXPECT_TRUE(style.currentArrowCurved);
    EXPECT_TRUE(style.currentTextIsBold);
    EXPECT_EQ(style.currentArrowheadEnd, Arrowhead::arrow);
    EXPECT_EQ(style.currentArrowheadStart, Arrowhead::none);
    EXPECT_EQ(style.currentStrokeWidth, 4);
    EXPECT_EQ(style.currentSwatch, AnnotationSwatch::defaultRed());
    EXPECT_EQ(style.currentMarkerSwatch.id, "yellow");
    EXPECT_TRUE(editor.undoStack().empty());
    EXPECT_TRUE(editor.redoStack().empty());
    EXPECT_TRUE(editor.selectedIds().empty());
    EXPECT_FALSE(editor.numberedStartValue());
}

TEST_F(AnnoEditorTest, UndoKeepsTheLatestTwoHundredSteps) {
    for (int i = 0; i < 201; ++i) {
        add(rectangleAt("r" + std::to_string(i), i, 0, 10, 10));
        editor.pushUndo();
    }
    ASSERT_EQ(editor.undoStack().size(), 200u);
    // The oldest snapshot (one shape) is gone; the oldest kept one has two.
    EXPECT_EQ(editor.undoStack().front().shapes.size(), 2u);
    EXPECT_EQ(editor.undoStack().back().shapes.size(), 201u);
}

TEST_F(AnnoEditorTest, UndoRedoSwapSnapshotsAndAPushEmptiesRedo) {
    editor.undo();
    EXPECT_EQ(changes, 0) << "an empty stack neither changes nor notifies";

    editor.pushUndo();
    add(rectangleAt("a", 0, 0, 10, 10));
    select({"a"});
    editor.setTool(AnnotationTool::select);
    editor.undo();
    EXPECT_TRUE(editor.document().shapes().empty());
    EXPECT_TRUE(editor.selectedIds().empty()) << "undone creation leaves the selection";
    EXPECT_EQ(changes, 1);

    editor.redo();
    EXPECT_EQ(editor.document().shapes().size(), 1u);
    editor.undo();
    ASSERT_EQ(editor.redoStack().size(), 1u);
    editor.pushUndo();
    EXPECT_TRUE(editor.redoStack().empty());
    const auto before = editor.document().snapshot();
    editor.redo();
    EXPECT_EQ(editor.document().snapshot(), before);
}

TEST_F(AnnoEditorTest, ReplacingTheDocumentEmptiesSelectionAndHistory) {
    add(rectangleAt("a", 0, 0, 10, 10));
    editor.pushUndo();
    editor.undo();
    editor.pushUndo();
    select({"a"});
    editor.replaceDocument({rectangleAt("b", 0, 0, 5, 5)}, {});
    EXPECT_TRUE(editor.selectedIds().empty());
    EXPECT_TRUE(editor.undoStack().empty());
    EXPECT_TRUE(editor.redoStack().empty());
    EXPECT_EQ(editor.document().shapes().size(), 1u);
}

TEST_F(AnnoEditorTest, ToolChangeEmptiesTheSelectionUnlessSelect) {
    add(rectangleAt("a", 0, 0, 10, 10));
    add(rectangleAt("b", 20, 0, 10, 10));
    editor.selectAll();
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
    EXPECT_EQ(editor.selectedIds().size(), 2u);
    editor.setTool(AnnotationTool::select);
    EXPECT_EQ(editor.selectedIds().size(), 2u);
    editor.setTool(AnnotationTool::text);
    EXPECT_TRUE(editor.selectedIds().empty());
}

// A style operation on a selection of every kind it might touch: the shapes afterwards.
TEST_F(AnnoEditorTest, StyleOperationsChangeOnlyTheKindsTheyName) {
    add(rectangleAt("rect", 0, 0, 50, 50));
    add(shapeAt("filled", 0, 0, GeoProps{.fill = AnnoFillStyle::solid}));
    add(shapeAt("ellipse", 0, 0, GeoProps{.geo = GeoKind::ellipse}));
    add(shapeAt("marker", 0, 0, DrawProps{.points = {{0, 0, 1}, {10, 0, 1}}, .isMarker = true}));
    add(arrowAt("straight", {0, 0, 1}, {100, 0, 1}));
    add(arrowAt("bent", {0, 0, 1}, {100, 0, 1}, ArrowProps{.bend = -30}));
    add(arrowAt("tri", {0, 0, 1}, {50, 0, 1}, ArrowProps{.arrowheadEnd = Arrowhead::triangle}));
    add(arrowAt("line", {0, 0, 1}, {50, 0, 1}, ArrowProps{.arrowheadEnd = Arrowhead::none}));
    add(shapeAt("three", 0, 0, NumberedProps{.value = 3}));
    add(shapeAt("top", 0, 0, NumberedProps{.value = 999}));
    add(shapeAt("badge", 100, 100, NumberedProps{.diameter = 30}));
    editor.selectAll();

    editor.setSelectedStrokeWidth(4);
    EXPECT_EQ(stored("marker").as<DrawProps>()->strokeWidth, 18);
    EXPECT_EQ(stored("rect").as<GeoProps>()->strokeWidth, 4);

    editor.setSelectedArrowCurved(true);
    EXPECT_EQ(stored("straight").as<ArrowProps>()->bend, 20);
    EXPECT_EQ(stored("bent").as<ArrowProps>()->bend, -30);
    editor.setSelectedArrowCurved(false);
    EXPECT_EQ(stored("bent").as<ArrowProps>()->bend, 0);

    editor.setSelectedArrowTwoHeads(true);
    EXPECT_EQ(stored("tri").as<ArrowProps>()->arrowheadStart, Arrowhead::triangle);
    EXPECT_EQ(stored("line").as<ArrowProps>()->arrowheadStart, Arrowhead::none);

    editor.stepSelectedNumbers(1);
    EXPECT_EQ(stored("top").as<NumberedProps>()->value, 999);
    editor.stepSelectedNumbers(-5);
    EXPECT_EQ(stored("three").as<NumberedProps>()->value, 1);

    editor.setSelectedNumberedDiameter(40);
    EXPECT_EQ(stored("badge").x, 95);
    EXPECT_EQ(stored("badge").y, 95);

    editor.setSelectedDash(DashStyle::dotted);
    EXPECT_EQ(stored("filled").as<GeoProps>()->dash, DashStyle::solid);
    EXPECT_EQ(stored("ellipse").as<GeoProps>()->dash, DashStyle::dotted);

    editor.setSelectedBoxRounded(true, 12);
    EXPECT_EQ(stored("rect").as<GeoProps>()->cornerRadius, 12);
    EXPECT_EQ(stored("ellipse").as<GeoProps>()->cornerRadius, 0);
}

TEST_F(AnnoEditorTest, StyleOperationRecordsOneStepOnlyWhenSomethingChanges) {
    add(rectangleAt("rect", 0, 0, 50, 50));
    editor.setSelectedStrokeWidth(6);
    EXPECT_TRUE(editor.undoStack().empty()) << "empty selection";

    select({"rect"});
    editor.setSelectedMarkerSwatch(AnnotationSwatch::defaultWhite());
    editor.setSelectedTextBold(false);
    EXPECT_TRUE(editor.undoStack().empty()) << "no shape of those kinds";
    EXPECT_EQ(changes, 0);

    editor.setSelectedStrokeWidth(6);
    EXPECT_EQ(editor.undoStack().size(), 1u);
    EXPECT_EQ(changes, 1);
    editor.setSelectedStrokeWidth(6);
    EXPECT_EQ(editor.undoStack().size(), 1u) << "the same value again changes nothing";

    editor.undo();
    EXPECT_EQ(stored("rect").as<GeoProps>()->strokeWidth, 2);
}

TEST_F(AnnoEditorTest, NonFiniteValuesAreRefused) {
    add(rectangleAt("rect", 0, 0, 50, 50));
    select({"rect"});
    EXPECT_FALSE(editor.setSelectedStrokeWidth(kNaN));
    EXPECT_FALSE(editor.setSelectedNumberedDiameter(kInf));
    EXPECT_FALSE(editor.setSelectedBoxRounded(true, -kInf));
    EXPECT_EQ(stored("rect").as<GeoProps>()->strokeWidth, 2);
    EXPECT_TRUE(editor.undoStack().empty());

    const AnnoViewport good = viewportAtScale(2);
    EXPECT_TRUE(editor.setViewport(good));
    AnnoViewport bad = good;
    bad.imageWidth = kNaN;
    EXPECT_FALSE(editor.setViewport(bad));
    EXPECT_EQ(editor.viewport(), good);

    AnnoCurrentStyle style;
    style.currentStrokeWidth = kInf;
    EXPECT_FALSE(editor.setCurrentStyle(style));
    EXPECT_EQ(editor.currentStyle().currentStrokeWidth, 4);

    EXPECT_FALSE(editor.hitTest(editor.document().shapes(), {kNaN, 0, 1}));
    editor.setLensBounds([] { return Box{0, 0, kNaN, 100}; });
    EXPECT_EQ(editor.clampDeltaToLens({{0, 0, 10, 10}}, 5, 5), std::pair(5.0, 5.0));
}

TEST_F(AnnoEditorTest, HitToleranceIsEightViewPointsButAtLeastFourPageUnits) {
    add(rectangleAt("rect", 0, 0, 100, 100));
    const struct {
        double scale;
        double tolerance;
    } cases[] = {{4, 4}, {0.5, 16}, {1, 8}};
    for (const auto& c : cases) {
        ASSERT_TRUE(editor.setViewport(viewportAtScale(c.scale)));
        EXPECT_EQ(editor.hitTolerance(), c.tolerance) << c.scale;
    }
    // 10 units outside the rectangle's edge: a hit at scale 0.5 only.
    editor.setViewport(viewportAtScale(0.5));
    EXPECT_TRUE(editor.hitTest(pointerAt({110, 50, 1})));
    editor.setViewport(viewportAtScale(4));
    EXPECT_FALSE(editor.hitTest(pointerAt({110, 50, 1})));
    // An unfilled rectangle is hit on its outline, not inside.
    EXPECT_FALSE(editor.hitTest(pointerAt({50, 50, 1})));
}

TEST_F(AnnoEditorTest, HitTestFindsTheTopmostAndMarkersByHalfTheirWidth) {
    add(shapeAt("under", 0, 0, GeoProps{.w = 100, .h = 100, .fill = AnnoFillStyle::solid}));
    add(shapeAt("over", 20, 20, GeoProps{.w = 40, .h = 40, .fill = AnnoFillStyle::solid}));
    add(shapeAt(
        "marker", 0, 200,
        DrawProps{.points = {{0, 0, 1}, {100, 0, 1}}, .strokeWidth = 30, .isMarker = true}));
    EXPECT_EQ(editor.hitTest(pointerAt({30, 30, 1}))->id.raw, "over");
    EXPECT_EQ(editor.hitTest(pointerAt({90, 90, 1}))->id.raw, "under");
    EXPECT_EQ(editor.hitTest(pointerAt({50, 220, 1}))->id.raw, "marker");
    PointerInfo offPicture = pointerAt({30, 30, 1});
    offPicture.picturePagePoint.reset();
    EXPECT_FALSE(editor.hitTest(offPicture));
}

TEST_F(AnnoEditorTest, SurfacesSplitHitsAndBrushesOnlyWithAMapping) {
    AnnoShape canvasRect = shapeAt("note", 0, 0, GeoProps{.fill = AnnoFillStyle::solid});
    canvasRect.layer = AnnoShapeLayer::canvas;
    AnnoShape canvasHighlight = shapeAt("spot", 0, 0, HighlightProps{.w = 100, .h = 100});
    canvasHighlight.layer = AnnoShapeLayer::canvas;
    add(canvasHighlight);
    add(canvasRect);
    EXPECT_EQ(editor.shapeSurface(canvasRect), AnnoShapeLayer::picture);

    editor.setSurfaceMapping(AnnoSurfaceMapping{[](const Vec& p) -> std::optional<Vec> {
        return Vec{p.x + 1000, p.y, 1};
    }});
    EXPECT_EQ(editor.shapeSurface(canvasRect), AnnoShapeLayer::canvas);
    EXPECT_EQ(editor.shapeSurface(canvasHighlight), AnnoShapeLayer::picture);

    PointerInfo pointer = pointerAt({50, 50, 1});
    EXPECT_EQ(editor.hitTest(pointer)->id.raw, "note") << "the canvas wins";
    pointer.canvasPagePoint = {500, 500, 1};
    EXPECT_EQ(editor.hitTest(pointer)->id.raw, "spot");

    auto ids = [](const std::vector<AnnoShape>& shapes) {
        std::vector<std::string> raw;
        for (const AnnoShape& s : shapes) raw.push_back(s.id.raw);
        return raw;
    };
    const Box onPicture{40, 40, 10, 10};
    EXPECT_EQ(ids(editor.shapesInBrush(onPicture, AnnoShapeLayer::picture)),
              std::vector<std::string>{"spot"});
    EXPECT_EQ(ids(editor.shapesInBrush(onPicture, AnnoShapeLayer::canvas)),
              std::vector<std::string>{"note"});
    // The highlight shows on the canvas 1000 units to the right.
    EXPECT_EQ(ids(editor.shapesInBrush({1040, 40, 10, 10}, AnnoShapeLayer::canvas)),
              std::vector<std::string>{"spot"});
}

TEST_F(AnnoEditorTest, BrushSelectsShapesTouchingItInTheirOwnTurnedFrame) {
    add(rectangleAt("near", 0, 0, 100, 20));
    add(shapeAt("turned", 200, 0, GeoProps{.w = 100, .h = 20}, std::numbers::pi / 2));
    std::vector<std::string> taken;
    for (const AnnoShape& s : editor.shapesInBrush({-10, -10, 20, 20}, AnnoShapeLayer::picture))
        taken.push_back(s.id.raw);
    EXPECT_EQ(taken, std::vector<std::string>{"near"});
    // Turned a quarter clockwise, the second box spans x 180..200 and y 0..100: a brush across
    // its right edge takes it, one beside where it would lie unturned does not.
    taken.clear();
    for (const AnnoShape& s : editor.shapesInBrush({195, 50, 10, 5}, AnnoShapeLayer::picture))
        taken.push_back(s.id.raw);
    EXPECT_EQ(taken, std::vector<std::string>{"turned"});
    taken.clear();
    for (const AnnoShape& s : editor.shapesInBrush({250, 5, 10, 10}, AnnoShapeLayer::picture))
        taken.push_back(s.id.raw);
    EXPECT_TRUE(taken.empty());
}

TEST_F(AnnoEditorTest, SelectionBoundsTurnWithOneShapeAndStayUprightForSeveral) {
    const double turn = std::numbers::pi / 6;
    add(shapeAt("a", 10, 20, GeoProps{.w = 40, .h = 30}, turn));
    add(rectangleAt("b", 100, 100, 10, 10));
    const auto one = editor.selectionBounds({stored("a")});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->box, (Box{0, 0, 40, 30}));
    EXPECT_EQ(one->transform, Mat::shapeMatrix(10, 20, turn));

    const auto both = editor.selectionBounds({stored("a"), stored("b")});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->transform, Mat::identity());
    EXPECT_EQ(both->box.maxX(), 110);
    EXPECT_EQ(both->box.maxY(), 110);
    EXPECT_LT(both->box.x, 10) << "the turned box reaches left of its origin";
    EXPECT_FALSE(editor.selectionBounds({}));
}

TEST_F(AnnoEditorTest, PointerHintFollowsToolAndShapeUnderThePointer) {
    add(shapeAt("label", 0, 0, TextProps{.text = "Hi", .fontSize = 20}));
    const PointerInfo over = pointerAt({5, 5, 1});
    PointerInfo offPicture = pointerAt({500, 500, 1});
    offPicture.picturePagePoint.reset();
    const struct {
        AnnotationTool tool;
        const PointerInfo& pointer;
        AnnoPointerHint hint;
    } cases[] = {
        {AnnotationTool::select, over, AnnoPointerHint::grab},
        {AnnotationTool::select, offPicture, AnnoPointerHint::plain},
        {AnnotationTool::text, over, AnnoPointerHint::grab},
        {AnnotationTool::rectangle, over, AnnoPointerHint::place},
        {AnnotationTool::blur, offPicture, AnnoPointerHint::plain},
        {AnnotationTool::blur, over, AnnoPointerHint::place},
        {AnnotationTool::arrow, offPicture, AnnoPointerHint::place},
    };
    for (const auto& c : cases) {
        editor.setTool(c.tool);
        EXPECT_EQ(editor.pointerHint(c.pointer), c.hint) << static_cast<int>(c.tool);
    }
}

}  // namespace
}  // namespace annotation
