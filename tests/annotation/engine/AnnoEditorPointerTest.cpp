#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "ShapeFixtures.h"
#include "annotation/engine/AnnoEditor.h"

namespace annotation {
namespace {

// A mouse sample over the picture, in page units (the view shows the picture at scale 1).
PointerInfo at(double x, double y, bool shift = false) {
    PointerInfo info;
    info.screenPoint = info.pagePoint = info.canvasScreenPoint = info.canvasPagePoint = {x, y, 1};
    info.pictureScreenPoint = info.picturePagePoint = Vec{x, y, 1};
    info.shift = shift;
    return info;
}

class AnnoEditorPointerTest : public ::testing::Test {
protected:
    void SetUp() override { useImage(1000, 500); }
    void useImage(double w, double h) {
        ASSERT_TRUE(
            editor.setViewport({.imageFrame = {0, 0, w, h}, .imageWidth = w, .imageHeight = h}));
    }
    void add(AnnoShape shape) { editor.document().addShape(std::move(shape)); }
    void drag(std::vector<PointerInfo> samples) {
        editor.pointerDown(samples.front());
        for (const PointerInfo& sample : samples) editor.pointerMove(sample);
        editor.pointerUp(samples.back());
    }
    const std::vector<AnnoShape>& shapes() { return editor.document().shapes(); }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoEditor editor{*metrics};
};

TEST_F(AnnoEditorPointerTest, AClickLeavesADefaultSquareCentredSelectedAndOneStep) {
    drag({at(200, 200)});
    ASSERT_EQ(shapes().size(), 1u);
    const AnnoShape& rect = shapes().front();
    EXPECT_EQ(rect.x, 160);  // side max(48, 0.08 × 1000) = 80
    EXPECT_EQ(rect.y, 160);
    EXPECT_EQ(rect.as<GeoProps>()->w, 80);
    EXPECT_EQ(rect.as<GeoProps>()->h, 80);
    EXPECT_EQ(rect.as<GeoProps>()->dash, DashStyle::draw);
    EXPECT_FALSE(rect.layer) << "a picture shape has no layer";
    EXPECT_EQ(editor.selectedIds(), AnnoShapeIDSet{rect.id});
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
    ASSERT_EQ(editor.undoStack().size(), 1u);
    editor.undo();
    EXPECT_TRUE(shapes().empty());
}

TEST_F(AnnoEditorPointerTest, AMagnifierClickIsLargerAndFittedIntoTheLensBounds) {
    editor.setTool(AnnotationTool::magnifier);
    drag({at(700, 300)});
    ASSERT_EQ(shapes().size(), 1u);
    EXPECT_EQ(shapes().front().as<MagnifierProps>()->w, 160);  // max(96, 0.16 × 1000)

    editor.setLensBounds([] { return std::optional<Box>(Box{0, 0, 100, 100}); });
    editor.setTool(AnnotationTool::magnifier);
    drag({at(50, 50)});
    const Box lens = *editor.document().pageBounds(shapes().back().id);
    EXPECT_GE(lens.minX(), -1e-9);
    EXPECT_GE(lens.minY(), -1e-9);
    EXPECT_LE(lens.maxX(), 100 + 1e-9);
    EXPECT_LE(lens.maxY(), 100 + 1e-9);
}

TEST_F(AnnoEditorPointerTest, ClicksThatMakeNothingLeaveNoUndoStep) {
    for (const AnnotationTool tool : {AnnotationTool::freehand, AnnotationTool::arrow}) {
        editor.setTool(tool);
        drag({at(100, 100)});
        EXPECT_TRUE(shapes().empty());
        EXPECT_TRUE(editor.undoStack().empty());
        EXPECT_EQ(editor.tool(), tool);
    }
    // A plain click on a mark with the select tool moves nothing: both stacks stay.
    add(shapeAt("box", 0, 0, GeoProps{.w = 50, .h = 50, .fill = AnnoFillStyle::solid}));
    editor.pushUndo();
    editor.undo();
    editor.redo();
    editor.undo();
    const auto undoBefore = editor.undoStack();
    const auto redoBefore = editor.redoStack();
    add(shapeAt("box", 0, 0, GeoProps{.w = 50, .h = 50, .fill = AnnoFillStyle::solid}));
    editor.setTool(AnnotationTool::select);
    drag({at(20, 20), at(20, 20)});
    EXPECT_EQ(editor.selectedIds(), AnnoShapeIDSet{{"box"}});
    EXPECT_EQ(editor.undoStack(), undoBefore);
    EXPECT_EQ(editor.redoStack(), redoBefore);
}

TEST_F(AnnoEditorPointerTest, ShiftMakesCirclesUpLeftAndSnapsArrowsTo15Degrees) {
    editor.setTool(AnnotationTool::ellipse);
    drag({at(100, 100), at(80, 90, true), at(60, 80, true)});
    const AnnoShape& circle = shapes().back();
    EXPECT_EQ(circle.x, 60);
    EXPECT_EQ(circle.y, 60);
    EXPECT_EQ(circle.as<GeoProps>()->w, 40);
    EXPECT_EQ(circle.as<GeoProps>()->h, 40);

    editor.setTool(AnnotationTool::arrow);
    drag({at(100, 100), at(200, 130, true)});
    const ArrowProps& arrow = *shapes().back().as<ArrowProps>();
    const double length = std::hypot(100, 30);
    EXPECT_NEAR(arrow.end.x, length * std::cos(std::numbers::pi / 12), 1e-9);
    EXPECT_NEAR(arrow.end.y, length * std::sin(std::numbers::pi / 12), 1e-9);
    EXPECT_NEAR(arrow.bend, 0.2 * length, 1e-9) << "curved arrows follow their length";
    EXPECT_EQ(editor.undoStack().size(), 2u) << "one step per gesture";
}

TEST_F(AnnoEditorPointerTest, ArrowEndsBindAndTheEndIsHintedWhileDragging) {
    add(rectangleAt("from", 0, 0, 100, 100));
    add(rectangleAt("to", 300, 0, 100, 100));
    editor.setTool(AnnotationTool::arrow);
    editor.pointerDown(at(50, 50));
    editor.pointerMove(at(350, 50));
    EXPECT_EQ(editor.hintedBindingId()->raw, "to");
    editor.pointerUp(at(350, 50));
    EXPECT_FALSE(editor.hintedBindingId());
    const ArrowBindings bound = editor.document().bindingsForArrow(shapes().back().id);
    ASSERT_TRUE(bound.start && bound.end);
    EXPECT_EQ(bound.start->toId.raw, "from");
    EXPECT_EQ(bound.end->toId.raw, "to");
}

TEST_F(AnnoEditorPointerTest, StrokesScaleWithThePictureAndAreRebasedToTheirFirstPoint) {
    useImage(1800, 900);
    editor.setTool(AnnotationTool::marker);
    drag({at(100, 100), at(110, 100), at(150, 120)});
    const AnnoShape& marker = shapes().back();
    EXPECT_EQ(marker.as<DrawProps>()->strokeWidth, 36);  // 4.5 × 4 × 1800 / 900
    EXPECT_EQ(marker.x, 100);
    EXPECT_EQ(marker.as<DrawProps>()->points.back(), (Vec{50, 20, 0.5}));
    EXPECT_TRUE(marker.as<DrawProps>()->isComplete);

    // Shift draws a marker as a straight line from the press.
    editor.setTool(AnnotationTool::marker);
    drag({at(0, 0), at(10, 5), at(30, 40, true)});
    EXPECT_EQ(shapes().back().as<DrawProps>()->points.size(), 2u);
}

TEST_F(AnnoEditorPointerTest, BadgesTakeTheStartValueAndRenumberingClearsIt) {
    useImage(0, 0);
    editor.setNumberedStartValue(5);
    editor.setTool(AnnotationTool::numberedCircle);
    editor.pointerDown(at(100, 100));
    editor.pointerUp(at(100, 100));
    const AnnoShape& badge = shapes().back();
    EXPECT_EQ(badge.as<NumberedProps>()->value, 5);
    EXPECT_EQ(badge.as<NumberedProps>()->diameter, 24) << "no picture size: the smallest badge";
    EXPECT_EQ(badge.x, 88);
    EXPECT_EQ(editor.nextNumberedValue(), 6);
    editor.renumberNumberedShapes();
    EXPECT_EQ(shapes().back().as<NumberedProps>()->value, 1);
    EXPECT_FALSE(editor.numberedStartValue());
    EXPECT_EQ(editor.nextNumberedValue(), 2);
    const std::size_t steps = editor.undoStack().size();
    editor.renumberNumberedShapes();
    EXPECT_EQ(editor.undoStack().size(), steps) << "already in order: no step";
}

TEST_F(AnnoEditorPointerTest, MovingASelectionIsOneStepAndShiftLocksAnAxis) {
    add(shapeAt("box", 0, 0, GeoProps{.w = 50, .h = 50, .fill = AnnoFillStyle::solid}));
    editor.setTool(AnnotationTool::select);
    drag({at(20, 20), at(25, 22), at(30, 30, true)});
    EXPECT_EQ(shapes().front().x, 0) << "a tie keeps the vertical movement";
    EXPECT_EQ(shapes().front().y, 10);
    EXPECT_EQ(editor.undoStack().size(), 1u);
    editor.undo();
    EXPECT_EQ(shapes().front().y, 0);
}

TEST_F(AnnoEditorPointerTest, BrushingReplacesOrWithShiftExtendsTheSelection) {
    add(rectangleAt("a", 0, 0, 20, 20));
    add(rectangleAt("b", 100, 0, 20, 20));
    editor.setTool(AnnotationTool::select);
    drag({at(-20, -20), at(30, 30)});
    EXPECT_EQ(editor.selectedIds(), AnnoShapeIDSet{{"a"}});
    drag({at(85, -20, true), at(130, 30, true)});
    EXPECT_EQ(editor.selectedIds(), (AnnoShapeIDSet{{"a"}, {"b"}}));
    drag({at(300, 300), at(320, 320)});
    EXPECT_TRUE(editor.selectedIds().empty());
    EXPECT_FALSE(editor.brush());
    EXPECT_TRUE(editor.undoStack().empty());
}

TEST_F(AnnoEditorPointerTest, ANewTextBecomesAStepWithItsFirstKeystrokeOrLeavesNothing) {
    int ended = 0;
    editor.setEditingTextObserver(this, [&](const std::optional<AnnoShapeID>& id) {
        if (!id) ++ended;
    });
    editor.setTool(AnnotationTool::text);
    drag({at(100, 100)});
    ASSERT_EQ(shapes().size(), 1u);
    ASSERT_TRUE(editor.editingTextId());
    editor.endTextEditing();
    EXPECT_TRUE(shapes().empty()) << "an empty text goes";
    EXPECT_TRUE(editor.undoStack().empty());
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
    EXPECT_EQ(ended, 1);

    editor.setTool(AnnotationTool::text);
    drag({at(100, 100)});
    const AnnoShapeID id = shapes().front().id;
    editor.setText("H", id);
    editor.setText("Hi", id);
    editor.endTextEditing();
    EXPECT_EQ(shapes().front().as<TextProps>()->text, "Hi");
    ASSERT_EQ(editor.undoStack().size(), 1u);
    editor.undo();
    EXPECT_TRUE(shapes().empty());
    editor.removeEditingTextObserver(this);
}

// A text of nothing but spaces of any script goes when its editing ends; an undo while one is
// typed ends the typing and tells the change once.
TEST_F(AnnoEditorPointerTest, ABlankTextGoesAndAnUndoWhileTypingTellsOnce) {
    add(shapeAt("blank", 200, 100, TextProps{.text = "\u3000 \u00A0\n", .fontSize = 20}));
    editor.beginTextEditing({"blank"});
    editor.endTextEditing();
    EXPECT_TRUE(shapes().empty()) << "ideographic and no-break spaces are blank too";

    editor.pushUndo();
    add(shapeAt("label", 200, 100, TextProps{.text = "Hi", .fontSize = 20}));
    editor.beginTextEditing({"label"});
    int changes = 0;
    editor.setOnChange([&] { ++changes; });
    editor.undo();
    EXPECT_FALSE(editor.editingTextId());
    EXPECT_EQ(changes, 1);
}

TEST_F(AnnoEditorPointerTest, UndoAfterRetypingAnExistingTextRestoresOnlyTheText) {
    add(rectangleAt("box", 0, 0, 10, 10));
    editor.pushUndo();
    add(shapeAt("label", 200, 100,
                TextProps{.text = "Hi", .fontSize = 20, .align = TextAlign::middle}));
    editor.beginTextEditing({"label"});
    editor.setText("Hiya", {"label"});
    // Two more characters of 10 units each: the centre stays, so x moves back by 10.
    EXPECT_EQ(editor.document().shape({"label"})->x, 190);
    editor.setText("Hiya!", {"label"});
    editor.endTextEditing();
    ASSERT_EQ(editor.undoStack().size(), 2u);
    editor.undo();
    ASSERT_EQ(shapes().size(), 2u);
    EXPECT_EQ(editor.document().shape({"label"})->as<TextProps>()->text, "Hi");
    EXPECT_EQ(editor.document().shape({"label"})->x, 200);
}

TEST_F(AnnoEditorPointerTest, ASampleWithANonFiniteNumberIsIgnored) {
    PointerInfo bad = at(100, 100);
    bad.picturePagePoint->x = std::numeric_limits<double>::quiet_NaN();
    editor.pointerDown(bad);
    EXPECT_TRUE(shapes().empty());
    editor.pointerDown(at(100, 100));
    editor.pointerMove(at(150, 140));
    PointerInfo far = at(std::numeric_limits<double>::infinity(), 140);
    editor.pointerMove(far);
    editor.pointerUp(at(150, 140));
    EXPECT_EQ(shapes().front().as<GeoProps>()->w, 50);
}

}  // namespace
}  // namespace annotation
