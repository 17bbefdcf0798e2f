// The zoom lane and its blocks over a loaded model: what shows in view, the labels and tips, drags
// that end as one undo step (or none), clicks and drags on empty space, and the menus.
#include <gtest/gtest.h>

#include <memory>

#include <QFontMetricsF>
#include <QMenu>

#include "recorder/PointerCaptureFile.h"
#include "recorder/RecordingSession.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioZoomCueBlock.h"
#include "studio/timeline/view/StudioZoomLane.h"
#include "studio/timeline/view/StudioZoomLaneBackground.h"
#include "StudioLaneHarness.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/widgets/EditorChrome.h"

namespace studio::testing {
namespace {

zoom::ZoomCue cueAt(double start, double end, double amount = 2) {
    zoom::ZoomCue cue;
    cue.start = start;
    cue.end = end;
    cue.zoom = amount;
    return cue;
}

// A 20 s recording on a lane 1,000 points wide: 50 points a second.
class ZoomLaneTest : public StudioLaneTest {
protected:
    void SetUp() override {
        StudioLaneTest::SetUp();
        const fs::path session = makeSession({.seconds = 20});
        recorder::PointerCaptureFile input;
        for (const double t : {1.0, 14.0}) input.presses.push_back({.time = t, .x = 0.5, .y = 0.5});
        writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
        openLoaded(session);
        ASSERT_DOUBLE_EQ(model->duration(), 20);
    }

    StudioZoomLane& makeLane(std::vector<zoom::ZoomCue> cues) {
        model->setZoomCues(std::move(cues));
        m_lane = std::make_unique<StudioZoomLane>(*model);
        m_lane->resize(1000, StudioZoomLane::kHeight);
        m_lane->setTimelineGeometry({{1000, 20, 1}, 0, 20});
        m_lane->show();
        settle();
        return *m_lane;
    }
    StudioZoomCueBlock& blockOf(const zoom::ZoomCue& cue) {
        StudioZoomCueBlock* block = m_lane->block(cue.id);
        EXPECT_NE(block, nullptr);
        return *block;
    }
    const zoom::ZoomCue& stored(const zoom::ZoomCue& cue) {
        for (const auto& c : model->zoomCues()) {
            if (c.id == cue.id) return c;
        }
        ADD_FAILURE() << "cue gone";
        return cue;
    }

    std::unique_ptr<StudioZoomLane> m_lane;
};

TEST(ZoomCueText, AmountStyleAndTip) {
    EXPECT_EQ(zoomAmountText(2.0), QString::fromUtf8("2×"));
    EXPECT_EQ(zoomAmountText(1.5), QString::fromUtf8("1.5×"));
    EXPECT_EQ(zoomAmountText(1.25), QString::fromUtf8("1.25×"));
    zoom::ZoomCue cue = cueAt(0, 1, 1.5);
    cue.style = zoom::ZoomStyle::snappy;
    cue.angle = zoom::TiltPreset::left;
    cue.isEnabled = false;
    EXPECT_EQ(zoomCueTip(cue), QString::fromUtf8("1.5× zoom · Snappy · turned left · skipped"));
    cue.angle = zoom::TiltPreset::isoLeft;
    cue.isEnabled = true;
    cue.skipsEasing = true;
    EXPECT_EQ(zoomCueTip(cue), QString::fromUtf8("1.5× zoom · Cut · turned iso left"));
}

TEST_F(ZoomLaneTest, BlocksShowTheirAmountAndStyleAsRoomAllows) {
    // Widths at 50 points a second; exactly 64 does not add the symbol.
    struct Case {
        const char* name;
        double seconds;
        StudioZoomCueBlock::LabelDetail detail;
    };
    const Case cases[] = {
        {"64 points", 1.28, StudioZoomCueBlock::LabelDetail::amount},
        {"66 points", 1.32, StudioZoomCueBlock::LabelDetail::symbolAndAmount},
        {"under 120 points", 2.375, StudioZoomCueBlock::LabelDetail::symbolAndAmount},
        {"125 points", 2.5, StudioZoomCueBlock::LabelDetail::amountAndStyle},
    };
    std::vector<zoom::ZoomCue> cues;
    double start = 0;
    for (const Case& c : cases) {
        cues.push_back(cueAt(start, start + c.seconds));
        start += 4;
    }
    makeLane(cues);
    ASSERT_EQ(m_lane->blocks().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(blockOf(cues[i]).labelDetail(), cases[i].detail);
    }
    // Smooth eases over 0.55 s: 27.5 points, at most a third of the block.
    EXPECT_DOUBLE_EQ(blockOf(cues[3]).easeWidth(), 27.5);
    EXPECT_DOUBLE_EQ(blockOf(cues[0]).easeWidth(), 64.0 / 3);
}

// A zoom too short for its amount between 16-point insets (a short zoom on a long recording)
// still shows its depth: the amount is centred in the room there is.
TEST_F(ZoomLaneTest, ShortBlocksStillShowTheirAmount) {
    struct Case {
        const char* name;
        double seconds;
        double amount;
    };
    const Case cases[] = {
        {"30 points, 2x", 0.6, 2},
        {"40 points, 1.5x", 0.8, 1.5},
        {"60 points, 1.5x", 1.2, 1.5},
        {"125 points", 2.5, 2},
    };
    std::vector<zoom::ZoomCue> cues;
    double start = 0;
    for (const Case& c : cases) {
        cues.push_back(cueAt(start, start + c.seconds, c.amount));
        start += 4;
    }
    makeLane(cues);
    const ui::InterfaceTextMetrics metrics(studioLaneFont(12.5, QFont::ExtraBold));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const StudioZoomCueBlock& block = blockOf(cues[i]);
        const double width = cases[i].seconds * 50;
        const double text = metrics.horizontalAdvance(zoomAmountText(cases[i].amount));
        EXPECT_LE(2 * block.labelInset() + text, width) << "the amount fits between the insets";
        EXPECT_GE(block.labelInset(), 3);
    }
    EXPECT_DOUBLE_EQ(blockOf(cues[3]).labelInset(), 16);
}

// Zooms packed closer than their blocks are wide (many short zooms on a long recording at
// Fit) lie over each other; a label never runs under the next block, so no two amounts merge,
// and the last block, which nothing covers, shows its own.
TEST_F(ZoomLaneTest, PackedBlocksShowOnlyLabelsTheyHaveRoomFor) {
    std::vector<zoom::ZoomCue> cues;
    for (int i = 0; i < 8; ++i) cues.push_back(cueAt(0.4 * i, 0.4 * i + 0.3, i % 2 ? 2.0 : 1.9));
    cues.push_back(cueAt(10, 13, 2));
    makeLane(cues);
    ASSERT_EQ(m_lane->blocks().size(), cues.size());
    for (std::size_t i = 0; i + 2 < cues.size(); ++i) {
        SCOPED_TRACE(i);
        const StudioZoomCueBlock& block = blockOf(cues[i]);
        EXPECT_DOUBLE_EQ(block.frame().width, 24) << "raised to the least width";
        EXPECT_DOUBLE_EQ(block.labelRoom(), 20) << "the next block starts 20 points on";
        EXPECT_FALSE(block.showsLabel());
        EXPECT_LT(m_lane->children().indexOf(&block), m_lane->children().indexOf(&blockOf(cues[i + 1])))
            << "stacked left to right";
    }
    EXPECT_DOUBLE_EQ(blockOf(cues[7]).labelRoom(), 24) << "the gap to the 10 s zoom is wider than the block";
    EXPECT_TRUE(blockOf(cues[8]).showsLabel());
    EXPECT_EQ(blockOf(cues[8]).labelDetail(), StudioZoomCueBlock::LabelDetail::amountAndStyle);
}

TEST_F(ZoomLaneTest, OnlyZoomsAndClicksInViewAreBuilt) {
    const zoom::ZoomCue early = cueAt(1, 2);
    const zoom::ZoomCue late = cueAt(15, 17);
    StudioZoomLane& lane = makeLane({early, late});
    lane.setTimelineGeometry({{1000, 20, 4}, 12, 20});
    ASSERT_EQ(lane.blocks().size(), 1u);
    EXPECT_EQ(lane.blocks()[0]->block().cue.id, late.id);
    EXPECT_EQ(lane.visibleClickTimes(), std::vector<double>{14});
    lane.setTimelineGeometry({{1000, 20, 4}, 0, 8});
    ASSERT_EQ(lane.blocks().size(), 1u);
    EXPECT_EQ(lane.blocks()[0]->block().cue.id, early.id);
    EXPECT_EQ(lane.visibleClickTimes(), std::vector<double>{1});
}

TEST_F(ZoomLaneTest, ADragOnABlockIsOneUndoStepAndOneThatEndsWhereItBeganNone) {
    const zoom::ZoomCue cue = cueAt(2, 4);
    const zoom::ZoomCue other = cueAt(10, 12);
    makeLane({cue, other});
    StudioPointer pointer(*m_lane);
    const QPointF body(150, 20);  // the middle of the 2–4 s block

    struct Case {
        const char* name;
        QPointF from, to;
        TimeRange result;
        const char* action;  // nullptr: no undo step
    };
    const Case cases[] = {
        {"move 2 s later", body, body + QPointF(100, 0), {4, 6}, "Move Zoom"},
        // The other zoom starts at 10: the move stops against it, length kept.
        {"move onto the neighbour", QPointF(250, 20), QPointF(600, 20), {8, 10}, "Move Zoom"},
        {"trim the end left past the start", QPointF(497, 20), QPointF(300, 20), {8, 8.5}, "Resize Zoom"},
        {"a drag back to where it began", QPointF(415, 20), QPointF(415, 20) + QPointF(0, 30), {8, 8.5}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int revision = model->undoRevision();
        if (c.action) {
            pointer.drag(c.from, c.to);
        } else {
            pointer.press(c.from);
            pointer.moveTo(c.to);
            pointer.moveTo(c.from);
            pointer.release(c.from);
        }
        settle();
        EXPECT_DOUBLE_EQ(stored(cue).start, c.result.lower);
        EXPECT_DOUBLE_EQ(stored(cue).end, c.result.upper);
        EXPECT_EQ(model->undoRevision(), revision + (c.action ? 1 : 0));
        if (c.action) {
            EXPECT_EQ(model->editUndoManager().undoActionName(), c.action);
        }
        EXPECT_FALSE(model->zoomEditSnapshot());
        EXPECT_EQ(model->selectedCueID(), cue.id);
    }
    model->undo();
    EXPECT_DOUBLE_EQ(stored(cue).end, 10);
}

TEST_F(ZoomLaneTest, AClickOrAShortMovementOnlySelects) {
    const zoom::ZoomCue cue = cueAt(2, 4);
    makeLane({cue});
    StudioPointer pointer(*m_lane);
    const int revision = model->undoRevision();
    pointer.drag(QPointF(150, 20), QPointF(158, 20));
    settle();
    EXPECT_EQ(model->selectedCueID(), cue.id);
    EXPECT_EQ(stored(cue), cue);
    EXPECT_EQ(model->undoRevision(), revision);
    EXPECT_DOUBLE_EQ(model->currentTime(), 0) << "a click on a block does not move the playhead";
}

TEST_F(ZoomLaneTest, SelectionAndHoverSpringInAndReduceMotionLandsAtOnce) {
    const zoom::ZoomCue cue = cueAt(2, 4);
    const zoom::ZoomCue other = cueAt(8, 10);
    makeLane({cue, other});
    StudioZoomCueBlock& block = blockOf(cue);
    EXPECT_DOUBLE_EQ(block.selectionAmount(), 0);
    model->selectZoom(cue.id);
    block.repaint();
    EXPECT_DOUBLE_EQ(block.selectionAmount(), 0) << "the border grows on a spring, from where it was";
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return block.selectionAmount() == 1; }));

    ui::setEditorReduceMotion(true);
    model->selectZoom(other.id);
    block.repaint();
    EXPECT_DOUBLE_EQ(block.selectionAmount(), 0);
    ui::setEditorReduceMotion(false);
}

TEST_F(ZoomLaneTest, EmptySpaceSeeksOrDrawsAZoomBetweenItsNeighbours) {
    const zoom::ZoomCue before = cueAt(2, 4);
    const zoom::ZoomCue after = cueAt(10, 12);
    StudioZoomLane& lane = makeLane({before, after});
    StudioPointer pointer(lane);

    model->play();
    pointer.drag(QPointF(350, 20), QPointF(352, 20));
    EXPECT_FALSE(model->isPlaying());
    EXPECT_DOUBLE_EQ(model->currentTime(), 7.04) << "within 4 points the playhead follows";
    EXPECT_EQ(model->zoomCues().size(), 2u);

    pointer.press(QPointF(350, 20));
    pointer.moveTo(QPointF(900, 20));
    ASSERT_TRUE(lane.pendingZoomRange());
    EXPECT_EQ(*lane.pendingZoomRange(), (TimeRange{7, 10})) << "stops at the next zoom";
    pointer.moveTo(QPointF(100, 20));
    EXPECT_EQ(*lane.pendingZoomRange(), (TimeRange{4, 7})) << "stops at the previous zoom's end";
    const int revision = model->undoRevision();
    pointer.release(QPointF(100, 20));
    settle();
    EXPECT_FALSE(lane.pendingZoomRange());
    ASSERT_EQ(model->zoomCues().size(), 3u);
    EXPECT_EQ(model->undoRevision(), revision + 1);
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Add Zoom");
    const zoom::ZoomCue& added = model->zoomCues()[1];
    EXPECT_DOUBLE_EQ(added.start, 4);
    EXPECT_DOUBLE_EQ(added.end, 7);
    EXPECT_EQ(model->selectedCueID(), added.id);
    EXPECT_EQ(lane.blocks().size(), 3u);
}

TEST_F(ZoomLaneTest, MenusActOnTheirOwnZoomAndThePlayhead) {
    const zoom::ZoomCue first = cueAt(2, 4);
    const zoom::ZoomCue second = cueAt(10, 12);
    makeLane({first, second});
    model->selectZoom(first.id);
    StudioZoomCueBlock& block = blockOf(second);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 20), block.mapToGlobal(QPoint(40, 20)));
    QApplication::sendEvent(&block, &event);
    QMenu* menu = block.openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Duplicate");
    EXPECT_EQ(menu->actions()[2]->text(), "Remove");
    EXPECT_EQ(model->selectedCueID(), first.id) << "the menu does not select";
    menu->actions()[0]->trigger();
    settle();
    ASSERT_EQ(model->zoomCues().size(), 3u);
    EXPECT_DOUBLE_EQ(model->zoomCues()[2].start, 12) << "the copy follows the second zoom";
    menu->close();

    QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(40, 20), block.mapToGlobal(QPoint(40, 20)));
    QApplication::sendEvent(&block, &again);
    block.openMenu()->actions()[2]->trigger();
    settle();
    EXPECT_EQ(model->zoomCues().size(), 2u);
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Remove Zoom");
    EXPECT_EQ(m_lane->block(second.id), nullptr);

    model->seek(15);
    QContextMenuEvent onLane(QContextMenuEvent::Mouse, QPoint(800, 20), m_lane->mapToGlobal(QPoint(800, 20)));
    QApplication::sendEvent(m_lane.get(), &onLane);
    ASSERT_NE(m_lane->openMenu(), nullptr);
    EXPECT_EQ(m_lane->openMenu()->actions()[0]->text(), "Zoom Here");
    m_lane->openMenu()->actions()[0]->trigger();
    settle();
    EXPECT_TRUE(std::ranges::any_of(model->zoomCues(), [](const auto& c) { return c.start == 15; }))
        << "added at the playhead, not where the menu opened";
}

// Paints the lane over its backdrop in both appearances, with zooms on and off; the pictures go to
// KC_SCREENSHOT_DIR when it is set.
TEST_F(ZoomLaneTest, PaintsBlocksDotsAndTheDrawnSpan) {
    zoom::ZoomCue skipped = cueAt(13, 14.2, 1.5);
    skipped.isEnabled = false;
    zoom::ZoomCue snappy = cueAt(6, 9, 1.25);
    snappy.style = zoom::ZoomStyle::snappy;
    const zoom::ZoomCue first = cueAt(1, 4);
    makeLane({first, snappy, skipped});
    model->selectZoom(first.id);
    QWidget frame;
    frame.resize(1000, 40);
    auto* backdrop = new StudioZoomLaneBackground(&frame);
    backdrop->resize(1000, 40);
    m_lane->setParent(&frame);
    m_lane->move(0, 0);
    m_lane->raise();
    frame.show();
    StudioPointer pointer(*m_lane);
    pointer.press(QPointF(760, 20));
    pointer.moveTo(QPointF(860, 20));
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::forceAppearance(&frame, appearance);
        const QImage picture = frame.grab().toImage();
        // The first block's face is drawn in blue.
        const QColor face = picture.pixelColor(100, 12);
        EXPECT_GT(face.blue(), face.red() + 60);
        keepPicture(picture, appearance == ui::Appearance::light ? "zoom-lane-light" : "zoom-lane-dark");
    }
    pointer.release(QPointF(860, 20));
    m_lane->setParent(nullptr);
    model->setZoomEnabled(false);
    ASSERT_TRUE(m_lane->blocks()[0]->isMuted());
    keepPicture(m_lane->grab().toImage(), "zoom-lane-off");
}

}  // namespace
}  // namespace studio::testing
