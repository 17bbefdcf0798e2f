#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ShapeFixtures.h"
#include "annotation/engine/AnnoEditor.h"

namespace annotation {
namespace {

using Kind = AnnoSelectionHandle::Kind;

// A mouse sample over the picture, in page units (the view shows the picture at scale 1).
PointerInfo pointerAt(double x, double y, bool shift = false, int clickCount = 1) {
    PointerInfo info;
    info.screenPoint = info.pagePoint = info.canvasScreenPoint = info.canvasPagePoint = {x, y, 1};
    info.pictureScreenPoint = info.picturePagePoint = Vec{x, y, 1};
    info.shift = shift;
    info.clickCount = clickCount;
    return info;
}

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

class AnnoEditorTransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(editor.setViewport(
            {.imageFrame = {0, 0, 1000, 1000}, .imageWidth = 1000, .imageHeight = 1000}));
        editor.setTool(AnnotationTool::select);
    }
    void add(AnnoShape shape) { editor.document().addShape(std::move(shape)); }
    void select(std::initializer_list<const char*> ids) {
        AnnoShapeIDSet set;
        for (const char* id : ids) set.insert({id});
        editor.setSelectedIds(std::move(set));
    }
    void drag(std::vector<PointerInfo> samples) {
        editor.pointerDown(samples.front());
        for (const PointerInfo& sample : samples) editor.pointerMove(sample);
        editor.pointerUp(samples.back());
    }
    Vec handleAt(AnnoSelectionHandle wanted) {
        for (const auto& [handle, position] : editor.handlePositions()) {
            if (handle == wanted) return position;
        }
        ADD_FAILURE() << "no such handle";
        return {};
    }
    // Drags a handle of the selection by (dx, dy).
    void dragHandle(Kind kind, double dx, double dy, bool shift = false) {
        const Vec from = handleAt({kind});
        drag({pointerAt(from.x, from.y), pointerAt(from.x + dx, from.y + dy, shift)});
    }
    AnnoShape stored(const char* id) { return *editor.document().shape({id}); }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoEditor editor{*metrics};
};

TEST_F(AnnoEditorTransformTest, OneTurnedMarkTurnsItsHandlesSeveralStayUpright) {
    add(shapeAt("a", 100, 100, GeoProps{.w = 40, .h = 20}, std::numbers::pi / 2));
    add(rectangleAt("b", 300, 300, 10, 10));
    select({"a"});
    const Vec topLeft = handleAt({Kind::topLeft});
    EXPECT_NEAR(topLeft.x, 100, 1e-9);
    EXPECT_NEAR(topLeft.y, 100, 1e-9);
    const Vec right = handleAt({Kind::right});  // local (40, 10) turned by 90°
    EXPECT_NEAR(right.x, 90, 1e-9);
    EXPECT_NEAR(right.y, 140, 1e-9);
    const Vec rotate = handleAt({Kind::rotate, 0});
    EXPECT_NEAR(std::hypot(rotate.x - 100, rotate.y - 100), 14, 1e-9);
    EXPECT_EQ(editor.handle({109, 100, 1}), (AnnoSelectionHandle{Kind::topLeft}));
    EXPECT_FALSE(editor.handle({110, 100, 1})) << "the hit radius is 9 view points";

    select({"a", "b"});
    const Vec unionRight = handleAt({Kind::bottomRight});
    EXPECT_NEAR(unionRight.x, 310, 1e-9);
    EXPECT_NEAR(unionRight.y, 310, 1e-9);
    EXPECT_NEAR(handleAt({Kind::topLeft}).x, 80, 1e-9) << "upright box around the page boxes";
}

TEST_F(AnnoEditorTransformTest, ALoneArrowHasEndHandlesAndBendsOnlyFromFourUnits) {
    add(arrowAt("arrow", {100, 100, 1}, {300, 100, 1}));
    select({"arrow"});
    ASSERT_EQ(editor.handlePositions().size(), 3u) << "no resize or rotate handles";
    EXPECT_EQ(editor.handle({200, 100, 1}), (AnnoSelectionHandle{Kind::arrowMiddle}));

    drag({pointerAt(200, 100), pointerAt(200, 103)});
    EXPECT_EQ(stored("arrow").as<ArrowProps>()->bend, 0);
    EXPECT_TRUE(editor.undoStack().empty()) << "nothing changed, no step";
    drag({pointerAt(200, 100), pointerAt(200, 120)});
    EXPECT_NEAR(stored("arrow").as<ArrowProps>()->bend, 20, 1e-9);
    EXPECT_EQ(editor.undoStack().size(), 1u);

    drag({pointerAt(300, 100), pointerAt(320, 150)});
    EXPECT_EQ(stored("arrow").as<ArrowProps>()->end, (Vec{320, 150, 1}));
}

TEST_F(AnnoEditorTransformTest, DraggingTopLeftPastBottomRightMirrors) {
    add(rectangleAt("box", 100, 100, 100, 100));
    DrawProps ink{.points = {{0, 0, 0.5}, {40, 20, 0.5}}, .isComplete = true};
    add(shapeAt("ink", 120, 120, ink));
    add(arrowAt("arrow", {130, 130, 1}, {170, 150, 1}));
    select({"box", "ink", "arrow"});
    dragHandle(Kind::topLeft, 200, 200);  // the factors are −1 about (200, 200)

    const AnnoShape box = stored("box");
    EXPECT_EQ(box.as<GeoProps>()->w, 100);
    EXPECT_EQ(box.as<GeoProps>()->h, 100);
    EXPECT_NEAR(box.x, 200, 1e-9) << "covers the mirrored area";
    EXPECT_NEAR(box.y, 200, 1e-9);
    const AnnoShape mirrored = stored("ink");
    EXPECT_NEAR(mirrored.x, 280, 1e-9);
    EXPECT_EQ(mirrored.as<DrawProps>()->points.back(), (Vec{-40, -20, 0.5}));
    const AnnoShape arrow = stored("arrow");
    EXPECT_NEAR(arrow.x + arrow.as<ArrowProps>()->end.x, 230, 1e-9);
    EXPECT_NEAR(arrow.y + arrow.as<ArrowProps>()->end.y, 250, 1e-9);
    EXPECT_EQ(editor.undoStack().size(), 1u);
}

TEST_F(AnnoEditorTransformTest, CornerResizes) {
    struct Case {
        double dx, dy;
        bool shift;
        Box expected;
    };
    // A 100 × 50 box at (100, 100) dragged by its bottom-right corner.
    const Case cases[] = {
        {50, 10, false, {100, 100, 150, 60}},
        {50, 10, true, {100, 100, 150, 75}},   // Shift keeps the aspect
        {-200, -10, true, {0, 100, 100, 50}},  // also across the anchor: −1 and +1
        {-100, -50, false, {100, 100, 1, 1}},  // onto the anchor: 1% of the size, at least 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " shift " << c.shift);
        editor.replaceDocument({rectangleAt("box", 100, 100, 100, 50)}, {});
        select({"box"});
        dragHandle(Kind::bottomRight, c.dx, c.dy, c.shift);
        const AnnoShape box = stored("box");
        EXPECT_NEAR(box.x, c.expected.x, 1e-9);
        EXPECT_NEAR(box.y, c.expected.y, 1e-9);
        EXPECT_NEAR(box.as<GeoProps>()->w, c.expected.w, 1e-9);
        EXPECT_NEAR(box.as<GeoProps>()->h, c.expected.h, 1e-9);
    }
}

TEST_F(AnnoEditorTransformTest, TextAndBadgesResizeByTheirOwnRules) {
    add(shapeAt("text", 100, 100, TextProps{.text = "Hello", .fontSize = 20, .autoSize = true}));
    const double base = metrics->textSize(*stored("text").as<TextProps>()).width;
    select({"text"});
    dragHandle(Kind::right, base, 0);
    TextProps text = *stored("text").as<TextProps>();
    EXPECT_NEAR(text.w, 2 * base, 1e-9);
    EXPECT_FALSE(text.autoSize);
    EXPECT_EQ(text.fontSize, 20);
    dragHandle(Kind::right, -text.w + 2, 0);
    EXPECT_EQ(stored("text").as<TextProps>()->w, 16) << "never narrower than 16";

    const Box box = editor.selectionBounds({stored("text")})->box;
    dragHandle(Kind::bottomRight, -box.w * 0.99, -box.h * 0.99);
    EXPECT_EQ(stored("text").as<TextProps>()->fontSize, 4) << "a corner scales the font, to 4";

    add(shapeAt("badge", 300, 300, NumberedProps{.value = 1, .diameter = 40}));
    select({"badge"});
    const Box badge = editor.selectionBounds({stored("badge")})->box;
    dragHandle(Kind::right, badge.w, 0);
    EXPECT_NEAR(stored("badge").as<NumberedProps>()->diameter, 60, 1e-9)
        << "width × 2, height × 1: the mean";
}

TEST_F(AnnoEditorTransformTest, ShiftRotationStepsFromTheAngleAtThePress) {
    const double ten = std::numbers::pi / 18;
    add(shapeAt("box", 100, 100, GeoProps{.w = 100, .h = 100}, ten));
    select({"box"});
    const Vec press = handleAt({Kind::rotate, 2});
    const Box b = editor.selectionBounds({stored("box")})->box;
    const Vec c = Mat::shapeMatrix(100, 100, ten).apply(Vec{b.x + b.w / 2, b.y + b.h / 2, 1});
    const double r = std::hypot(press.x - c.x, press.y - c.y);
    const double start = std::atan2(press.y - c.y, press.x - c.x);
    auto turned = [&](double deg) {
        const double a = start + deg * std::numbers::pi / 180;
        return pointerAt(c.x + r * std::cos(a), c.y + r * std::sin(a), true);
    };
    editor.pointerDown(pointerAt(press.x, press.y));
    editor.pointerMove(turned(17));
    EXPECT_NEAR(degrees(stored("box").rotation), 25, 1e-9);
    editor.pointerMove(turned(31));
    EXPECT_NEAR(degrees(stored("box").rotation), 40, 1e-9);
    editor.pointerUp(turned(31));
    const AnnoShape box = stored("box");
    const Vec centre = Mat::shapeMatrix(box.x, box.y, box.rotation).apply(Vec{50, 50, 1});
    EXPECT_NEAR(centre.x, c.x, 1e-9) << "turned about the centre";
    EXPECT_NEAR(centre.y, c.y, 1e-9);
    EXPECT_EQ(editor.undoStack().size(), 1u);
}

TEST_F(AnnoEditorTransformTest, AResizedMagnifierStopsAtTheLensEdge) {
    editor.setLensBounds([] { return std::optional<Box>(Box{0, 0, 300, 300}); });
    add(shapeAt("lens", 100, 100, MagnifierProps{.w = 100, .h = 100, .zoom = 2}));
    select({"lens"});
    dragHandle(Kind::bottomRight, 200, 50);
    const Box lens = *editor.document().pageBounds({"lens"});
    EXPECT_GT(lens.maxX(), 299.9);
    EXPECT_LE(lens.maxX(), 300.5);
    EXPECT_NEAR(lens.minX(), 100, 1e-9);
}

TEST_F(AnnoEditorTransformTest, EndingAnEditRemovesABlankTextOnly) {
    for (const char* text : {" \n ", "Hi"}) {
        editor.replaceDocument({shapeAt("text", 0, 0, TextProps{.text = "x", .fontSize = 20})},
                               {});
        editor.beginTextEditing({"text"});
        editor.setText(text, {"text"});
        editor.endTextEditing();
        const bool blank = std::string(text) != "Hi";
        EXPECT_EQ(editor.shapeExists({"text"}), !blank) << text;
        EXPECT_EQ(editor.selectedIds().contains({"text"}), !blank);
    }
}

// --- presses on text -----------------------------------------------------------------------

class AnnoEditorTextPressTest : public AnnoEditorTransformTest {
protected:
    void SetUp() override {
        AnnoEditorTransformTest::SetUp();
        // 5 characters of 20 units: 100 wide, 54 high; its centre is far from every handle.
        add(shapeAt("label", 200, 100, TextProps{.text = "Hello", .fontSize = 40}));
    }
};

TEST_F(AnnoEditorTextPressTest, ADoubleClickEditsWithACaretOfOneThenTwo) {
    drag({pointerAt(250, 127, false, 2)});
    ASSERT_EQ(editor.editingTextId(), AnnoShapeID{"label"});
    EXPECT_EQ(editor.caretRequest(),
              (AnnoCaretRequest{{"label"}, Vec{250, 127, 1}, 1, false}));
    drag({pointerAt(240, 120, false, 2)});
    EXPECT_EQ(editor.caretRequest(),
              (AnnoCaretRequest{{"label"}, Vec{240, 120, 1}, 2, false}));
    EXPECT_TRUE(editor.undoStack().empty());

    editor.endTextEditing();
    select({"label"});
    const Vec corner = handleAt({Kind::bottomRight});
    editor.pointerDown(pointerAt(corner.x, corner.y, false, 2));
    EXPECT_TRUE(std::holds_alternative<interaction::Resizing>(editor.interaction()))
        << "a double click on a handle of the selected text drags the handle";
    editor.pointerUp(pointerAt(corner.x, corner.y));
}

TEST_F(AnnoEditorTextPressTest, ThreePointsEditFourPointsMove) {
    editor.setTool(AnnotationTool::text);
    drag({pointerAt(250, 127), pointerAt(253, 127)});
    EXPECT_EQ(editor.editingTextId(), AnnoShapeID{"label"});
    EXPECT_EQ(stored("label").x, 200);
    EXPECT_EQ(editor.document().shapes().size(), 1u) << "no new text";
    editor.endTextEditing();

    editor.setTool(AnnotationTool::text);
    drag({pointerAt(250, 127), pointerAt(254, 127)});
    EXPECT_FALSE(editor.editingTextId());
    EXPECT_EQ(stored("label").x, 204);
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
    EXPECT_EQ(editor.selectedIds(), AnnoShapeIDSet{{"label"}});
    EXPECT_EQ(editor.undoStack().size(), 1u);
}

TEST_F(AnnoEditorTextPressTest, MovingTheEditedTextAsksForTheCaretAndIsItsOwnStep) {
    editor.beginTextEditing({"label"});
    drag({pointerAt(250, 127), pointerAt(260, 137)});
    EXPECT_EQ(stored("label").x, 210);
    EXPECT_EQ(editor.editingTextId(), AnnoShapeID{"label"});
    EXPECT_EQ(editor.caretRequest(), (AnnoCaretRequest{{"label"}, std::nullopt, 1, false}));

    editor.setText("Hello!", {"label"});
    editor.endTextEditing();
    ASSERT_EQ(editor.undoStack().size(), 2u);
    editor.undo();
    EXPECT_EQ(stored("label").as<TextProps>()->text, "Hello");
    EXPECT_EQ(stored("label").x, 210) << "Undo of the typing keeps the move";
    editor.undo();
    EXPECT_EQ(stored("label").x, 200);
}

}  // namespace
}  // namespace annotation
