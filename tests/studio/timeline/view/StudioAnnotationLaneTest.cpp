// The annotation lane and its blocks over a loaded model: where each block sits, which are
// built, the words on them, drags that end as one undo step (or none), scrubbing on empty space,
// the two menus, and pictures light and dark.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include <memory>

#include <QContextMenuEvent>
#include <QMenu>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioAnnotationBlock.h"
#include "studio/timeline/view/StudioAnnotationLane.h"
#include "StudioLaneHarness.h"
#include "ui/DesignTokens.h"

namespace studio::testing {
namespace {

using render::StudioAnnotation;
using render::StudioAnnotationKind;

// A 20 s recording on a lane 1,000 points wide: 50 points a second. The lane follows the model
// as the timeline editor makes it: a new row layout whenever the marks or the cuts change.
class AnnotationLaneTest : public StudioLaneTest {
protected:
    void SetUp() override {
        StudioLaneTest::SetUp();
        openLoaded(makeSession({.seconds = 20}));
        lane = std::make_unique<StudioAnnotationLane>(*model, [this] { ++imageRequests; });
        QObject::connect(model.get(), &RecordingStudioModel::propertyChanged, lane.get(), [this](StudioProperty p) {
            if (p == StudioProperty::annotations || p == StudioProperty::clipTimeline) relayout();
        });
        relayout();
        lane->setTimelineGeometry({{1000, 20, 1}, 0, 20});
        lane->show();
    }
    void TearDown() override {
        lane.reset();
        StudioLaneTest::TearDown();
    }
    void relayout() {
        const auto layout = StudioAnnotationLaneLayout::make(model->annotationBlocks());
        lane->resize(1000, static_cast<int>(std::max(40.0, StudioAnnotationLaneLayout::laneHeight(layout.rowCount))));
        lane->setLaneLayout(layout);
    }
    template <typename Widget>
    QMenu* menuOf(Widget& widget, QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
        QApplication::sendEvent(&widget, &event);
        return widget.openMenu();
    }
    static QStringList titles(const QMenu& menu) {
        QStringList list;
        for (QAction* action : menu.actions()) {
            if (!action->text().isEmpty()) list << action->text();
        }
        return list;
    }

    std::unique_ptr<StudioAnnotationLane> lane;
    int imageRequests = 0;
};

TEST_F(AnnotationLaneTest, BlocksSitInTheirRowsAndOnlyThoseInViewAreBuilt) {
    const StudioAnnotation brief = addTimedAnnotation(StudioAnnotationKind::text, 2, 2.1);
    const StudioAnnotation over = addTimedAnnotation(StudioAnnotationKind::box, 1, 4);
    const StudioAnnotation atEnd = addTimedAnnotation(StudioAnnotationKind::arrow, 19.9, 20);
    struct Case {
        const char* name;
        StudioAnnotation mark;
        StudioLaneBlockFrame frame;
        int row;
    };
    const Case cases[] = {
        {"a moment gets 24 points", brief, {100, 24}, 1},
        {"three seconds", over, {50, 150}, 0},
        {"at the end it is pushed left", atEnd, {976, 24}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudioAnnotationBlock* block = lane->block(c.mark.id);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->frame(), c.frame);
        EXPECT_EQ(block->row(), c.row);
        EXPECT_EQ(block->geometry().top(), c.row * 36 + 4 - StudioLaneBlock::kShadowMargin);
    }

    // Zoomed in on 0…5 s: the block at the end is not built; a view that only touches a block
    // still builds it.
    lane->setTimelineGeometry({{1000, 20, 4}, 0, 5});
    EXPECT_EQ(lane->blocks().size(), 2u);
    EXPECT_EQ(lane->block(atEnd.id), nullptr);
    lane->setTimelineGeometry({{1000, 20, 4}, 4, 6});
    EXPECT_NE(lane->block(over.id), nullptr);
    EXPECT_EQ(lane->block(brief.id), nullptr);

    // Without a timeline length nothing is drawn, and the empty lane ignores the pointer.
    lane->setTimelineGeometry({{1000, 0, 1}, 0, 0});
    EXPECT_TRUE(lane->blocks().empty());
    model->seek(7);
    StudioPointer(*lane).click(QPointF(300, 20));
    EXPECT_DOUBLE_EQ(model->currentTime(), 7);
}

TEST_F(AnnotationLaneTest, BlocksShowTheWordsOrTheKind) {
    struct Case {
        StudioAnnotationKind kind;
        std::string text;
        QString tip;
    };
    const Case cases[] = {
        {StudioAnnotationKind::text, " \n  \t", "Text"},
        {StudioAnnotationKind::text, "  Click here\n", "Click here"},
        {StudioAnnotationKind::arrow, "", "Arrow"},
        {StudioAnnotationKind::spotlight, "", "Spotlight"},
    };
    double start = 0;
    for (const Case& c : cases) {
        StudioAnnotation mark = addTimedAnnotation(c.kind, start, start + 2);
        mark.text = c.text;
        model->applyAnnotationChange(mark, "Words");
        start += 3;
        EXPECT_EQ(lane->block(mark.id)->tip(), c.tip) << c.text;
    }
}

// A mark's block shows its selection at once and eases its hover in over 0.12 s.
TEST_F(AnnotationLaneTest, SelectionShowsAtOnceAndTheHoverEasesIn) {
    const StudioAnnotation mark = addTimedAnnotation(StudioAnnotationKind::arrow, 2, 6);
    StudioAnnotationBlock* block = lane->block(mark.id);
    ASSERT_NE(block, nullptr);
    block->grab();
    model->selectAnnotation(mark.id);
    block = lane->block(mark.id);
    block->grab();
    EXPECT_DOUBLE_EQ(block->selectionAmount(), 1);
    const QPointF middle = QRectF(block->rect()).center();
    QMouseEvent move(QEvent::MouseMove, middle, block->mapToGlobal(middle), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(block, &move);
    ASSERT_TRUE(block->isHovered());
    block->grab();
    EXPECT_LT(block->hoverAmount(), 1) << "the hover eases in";
    EXPECT_TRUE(testing_support::processEventsUntil([&] {
        block->grab();
        return block->hoverAmount() == 1;
    }));
}

TEST_F(AnnotationLaneTest, DragsMoveAndTrimWithinTheirLimits) {
    const StudioAnnotation mark = addTimedAnnotation(StudioAnnotationKind::box, 4, 8);  // x 200 … 400
    StudioPointer pointer(*lane);
    struct Case {
        const char* name;
        QPointF from, to;
        TimeRange result;
        const char* undo;
    };
    const Case cases[] = {
        {"left past the start", {300, 20}, {-400, 20}, {0, 4}, "Move Annotation"},
        {"right past the end", {100, 20}, {1500, 20}, {16, 20}, "Move Annotation"},
        {"the start handle past the end", {805, 20}, {1000, 20}, {19.6, 20}, "Change Annotation Timing"},
        {"the end handle past the start", {995, 20}, {0, 20}, {19.6, 20}, nullptr},  // already 0.4 s long
        {"the start handle back", {980, 20}, {500, 20}, {10, 20}, "Change Annotation Timing"},
        {"the end handle back past the start", {995, 20}, {100, 20}, {10, 10.4}, "Change Annotation Timing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->selectAnnotation(std::nullopt);
        const int revision = model->undoRevision();
        pointer.drag(c.from, c.to);
        settle();
        const StudioAnnotation now = storedAnnotation(mark.id);
        EXPECT_NEAR(now.start, c.result.lower, 1e-9);
        EXPECT_NEAR(now.end, c.result.upper, 1e-9);
        EXPECT_EQ(model->undoRevision(), revision + (c.undo ? 1 : 0));
        if (c.undo) {
            EXPECT_EQ(model->editUndoManager().undoActionName(), c.undo);
        }
        EXPECT_EQ(model->selectedAnnotationID(), mark.id);
        EXPECT_FALSE(model->annotationEditSnapshot());
    }
}

TEST_F(AnnotationLaneTest, AMoveThroughACutStopsAtTheEndOfTheRecording) {
    const StudioAnnotation mark = addTimedAnnotation(StudioAnnotationKind::arrow, 1, 3);
    // Cut 4…6 s away: 18 s of output, 1,000 points for 18 s.
    model->splitClip(4);
    model->splitClip(6);
    settle();
    model->selectClip(model->clipTimeline().segments.at(1).id);
    model->deleteSelectedClip();
    settle();
    lane->setTimelineGeometry({{1000, 18, 1}, 0, 18});
    ASSERT_NE(lane->block(mark.id), nullptr);
    StudioPointer(*lane).drag({70, 20}, {1400, 20});
    settle();
    const StudioAnnotation moved = storedAnnotation(mark.id);
    EXPECT_NEAR(moved.start, 18, 1e-6) << "output 16 s is recording 18 s";
    EXPECT_NEAR(moved.end, 20, 1e-6);
}

TEST_F(AnnotationLaneTest, AClickOrADragBackLeavesNoStep) {
    const StudioAnnotation mark = addTimedAnnotation(StudioAnnotationKind::text, 2, 6);
    StudioPointer pointer(*lane);
    const int revision = model->undoRevision();
    pointer.click({200, 20});
    EXPECT_EQ(model->selectedAnnotationID(), mark.id);
    EXPECT_EQ(model->undoRevision(), revision);
    pointer.press({200, 20});
    for (const double x : {260.0, 330.0, 250.0, 200.0}) pointer.moveTo({x, 20});
    pointer.release({200, 20});
    settle();
    EXPECT_EQ(model->undoRevision(), revision);
    EXPECT_DOUBLE_EQ(storedAnnotation(mark.id).start, 2);
}

TEST_F(AnnotationLaneTest, EmptySpaceScrubsThePlayhead) {
    addTimedAnnotation(StudioAnnotationKind::box, 10, 12);
    StudioPointer pointer(*lane);
    model->play();
    pointer.click({150, 20});
    EXPECT_FALSE(model->isPlaying());
    EXPECT_DOUBLE_EQ(model->currentTime(), 3);
    pointer.press({100, 20});
    pointer.moveTo({250, 20});
    EXPECT_DOUBLE_EQ(model->currentTime(), 5) << "the playhead follows the drag";
    pointer.moveTo({1300, 20});
    pointer.release({1300, 20});
    EXPECT_DOUBLE_EQ(model->currentTime(), 20) << "held to the end";
}

TEST_F(AnnotationLaneTest, MenusRemoveABlockAndAddAtThePlayhead) {
    const StudioAnnotation mark = addTimedAnnotation(StudioAnnotationKind::box, 2, 5);
    QMenu* menu = menuOf(*lane->block(mark.id), QPoint(60, 20));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(*menu), QStringList{"Remove"});
    menu->actions().back()->trigger();
    settle();
    EXPECT_TRUE(model->annotations().empty());
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Remove Annotation");
    menu->close();

    model->seek(8);
    QMenu* laneMenu = menuOf(*lane, QPoint(600, 20));
    ASSERT_NE(laneMenu, nullptr);
    EXPECT_EQ(titles(*laneMenu),
              (QStringList{"Add Text at Playhead", "Add Arrow at Playhead", "Add Box at Playhead",
                           "Add Spotlight at Playhead", "Add Blur at Playhead", "Add Image at Playhead"}));
    laneMenu->actions()[3]->trigger();
    settle();
    ASSERT_EQ(model->annotations().size(), 1u);
    EXPECT_EQ(model->selectedAnnotation()->kind, StudioAnnotationKind::spotlight);
    EXPECT_DOUBLE_EQ(model->selectedAnnotation()->start, 8);
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Add Spotlight");
    laneMenu->actions()[5]->trigger();
    EXPECT_EQ(imageRequests, 1) << "a picture is asked for first";
    laneMenu->close();
}

TEST_F(AnnotationLaneTest, TheSelectedBlockLiesOnTop) {
    const StudioAnnotation under = addTimedAnnotation(StudioAnnotationKind::box, 2, 6);
    const StudioAnnotation over = addTimedAnnotation(StudioAnnotationKind::arrow, 4, 8);
    // Both in one row, as when every row is taken.
    StudioAnnotationLaneLayout layout = StudioAnnotationLaneLayout::make(model->annotationBlocks());
    layout.rows = {{under.id, 0}, {over.id, 0}};
    lane->setLaneLayout(layout);
    const QPoint overlap(250, 20);
    for (const auto& top : {under, over, under}) {
        model->selectAnnotation(top.id);
        EXPECT_EQ(lane->childAt(overlap), lane->block(top.id));
    }
}

TEST_F(AnnotationLaneTest, PaintsBlocksInTheirKindsColours) {
    const StudioAnnotation text = addTimedAnnotation(StudioAnnotationKind::text, 0.5, 4);
    addTimedAnnotation(StudioAnnotationKind::arrow, 2, 6);
    addTimedAnnotation(StudioAnnotationKind::box, 5, 9);
    addTimedAnnotation(StudioAnnotationKind::spotlight, 9.5, 12);
    addTimedAnnotation(StudioAnnotationKind::blur, 12.5, 14);
    addTimedAnnotation(StudioAnnotationKind::text, 15, 15.1);
    model->selectAnnotation(text.id);
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::forceAppearance(lane.get(), appearance);
        lane->update();
        const QImage picture = lane->grab().toImage();
        const QColor face = picture.pixelColor(lane->block(text.id)->geometry().center().x(), 28);
        EXPECT_GT(face.blue(), face.red() + 60) << "the text kind is blue";
        keepPicture(picture, appearance == ui::Appearance::light ? "annotation-lane-light" : "annotation-lane-dark");
    }
}

}  // namespace
}  // namespace studio::testing
