// The Studio sidebar's zoom section on a model over fake players, offscreen: the list or its
// hint, what each control of the selected zoom writes and under which undo name, that an
// aim-pad drag is one step, "From Clicks", the row menu's items, and zooms switched off.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include "studio/inspector/StudioZoomChoices.h"
#include "studio/inspector/StudioZoomSection.h"
#include "studio/inspector/ZoomListRow.h"
#include "studio/inspector/ZoomAimPad.h"
#include "studio/inspector/ZoomLookTiles.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "SectionModelTest.h"
#include "WidgetInput.h"

namespace studio::testing {
namespace {

using zoom::ZoomAnchorMode;
using zoom::ZoomCue;
using zoom::ZoomStyle;

ZoomCue cueAt(double start, double end) {
    ZoomCue cue;
    cue.start = start;
    cue.end = end;
    return cue;
}

class ZoomSectionTest : public SectionModelTest {
protected:
    void TearDown() override {
        section.reset();
        SectionModelTest::TearDown();
    }

    // A recording whose pointer is drawn from data, with `presses` clicks (and pointer travel
    // when it has any).
    RecordingStudioModel& openWith(std::vector<ZoomCue> cues, int presses = 0,
                                   const std::string& name = "2025-03-05-14-07-09") {
        section.reset();
        recorder::CaptureManifest manifest;
        manifest.pointerSynthesized = true;
        recorder::PointerCaptureFile input;
        for (int i = 0; i < presses; ++i) {
            const double t = 0.5 + i * 0.7;
            input.travel.push_back({.time = t, .x = 0.3, .y = 0.6});
            input.presses.push_back({.time = t, .x = 0.3, .y = 0.6});
            input.presses.push_back(
                {.time = t + 0.1, .x = 0.3, .y = 0.6, .phase = recorder::PointerPressEvent::PressPhase::up});
        }
        RecordingStudioModel& studio = openRecording(manifest, input, name);
        studio.setZoomCues(std::move(cues));
        studio.editUndoManager().removeAllActions();
        section = std::make_unique<StudioZoomSection>(studio, StudioZoomServices{}, ui::InspectorContext{});
        return studio;
    }

    RecordingStudioModel& openSelected(ZoomCue cue, int presses = 0) {
        RecordingStudioModel& studio = openWith({cue}, presses);
        studio.selectZoom(cue.id);
        return studio;
    }

    std::vector<std::string> menuItems() const {
        std::vector<std::string> items;
        for (const QAction* action : section->rowMenu()->actions()) {
            if (action->isSeparator()) continue;
            items.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
        }
        return items;
    }

    std::unique_ptr<StudioZoomSection> section;
};

using Titles = std::vector<std::string>;

TEST(StudioZoomChoicesTest, DepthNearEdgeAndClickCountTexts) {
    for (const auto& [zoom, shown] : {std::pair{1.0, 0}, {1.75, 0}, {1.8, 1}, {2.25, 1}, {2.6, 2}, {9.0, 3}})
        EXPECT_EQ(nearestZoomDepthIndex(zoom), std::size_t(shown)) << zoom;
    struct Case {
        zoom::Point point;
        double zoom;
        bool near;
    };
    const Case cases[] = {
        {{0.2, 0.5}, 2, true},  {{0.24, 0.5}, 2, false}, {{0.5, 0.77}, 2, true},
        {{0.5, 0.5}, 0.5, false}, {{0.52, 0.5}, 0.5, true},  // below 1 counts as 1
    };
    for (const Case& c : cases) EXPECT_EQ(zoomAimIsNearEdge(c.point, c.zoom), c.near) << c.point.x << " " << c.zoom;
    EXPECT_EQ(fromClicksTooltip(1), "Make a zoom from the one click in this recording");
    EXPECT_EQ(fromClicksTooltip(12), "Make zooms from the 12 clicks in this recording");
}

TEST_F(ZoomSectionTest, TheListOrAHintAndFromClicksOnlyWithClicks) {
    openWith({}, 0);
    ASSERT_NE(section->hint(), nullptr);
    EXPECT_EQ(section->hint()->text(), "Drag across the zoom lane to zoom in on a moment.");
    EXPECT_TRUE(section->rows().empty());
    EXPECT_EQ(section->fromClicksButton(), nullptr);
    EXPECT_EQ(section->thisZoom(), nullptr);

    RecordingStudioModel& studio = openWith({cueAt(1, 2), cueAt(6, 8)}, 1, "2025-03-05-14-07-10");
    EXPECT_EQ(section->hint(), nullptr);
    ASSERT_EQ(section->rows().size(), 2u);
    EXPECT_EQ(section->rows()[1]->number(), 2);
    EXPECT_EQ(section->rows()[1]->toolTip(), "Zoom 2 - click to change it");
    ASSERT_NE(section->fromClicksButton(), nullptr);
    EXPECT_EQ(section->fromClicksButton()->toolTip(), "Make a zoom from the one click in this recording");

    // A click on a row selects its zoom and moves the playhead to its start.
    clickWidget(section->rows()[1]);
    EXPECT_EQ(studio.selectedCueID(), studio.zoomCues()[1].id);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 6);
    EXPECT_NE(section->thisZoom(), nullptr);
    EXPECT_TRUE(section->rows()[1]->isSelected());

    // Zooms that all lie in cut-away parts.
    const TimeRange cuts[] = {{0.5, 2.5}, {5.5, 8.5}};
    studio.cutSourceRanges(cuts, "Cut");
    ASSERT_NE(section->hint(), nullptr);
    EXPECT_EQ(section->hint()->text(), "Click a zoom on the timeline to change it.");
}

// Dozens of zooms (a long recording's automatic ones) scroll in a box of their own, with the
// selected one in view, so the selected zoom's settings stand right below the list.
TEST_F(ZoomSectionTest, ALongListScrollsAndKeepsTheSelectedZoomAndItsSettingsInView) {
    std::vector<ZoomCue> cues;
    for (int i = 0; i < 45; ++i) cues.push_back(cueAt(0.2 + i * 0.21, 0.2 + i * 0.21 + 0.15));
    RecordingStudioModel& studio = openWith(cues);
    studio.selectZoom(studio.zoomCues()[30].id);
    section->show();
    section->resize(360, section->sizeHint().height());
    ASSERT_EQ(section->rows().size(), 45u);
    ZoomListRow* selected = section->rows()[30];
    ASSERT_TRUE(selected->isSelected());
    ASSERT_NE(section->findChild<QAbstractScrollArea*>("zoomList"), nullptr) << "the rows scroll in a box";
    const auto shownInList = [&](const QWidget* row) {
        const auto* box = section->findChild<QAbstractScrollArea*>("zoomList");
        const QRect inBox(row->mapTo(box->viewport(), QPoint(0, 0)), row->size());
        return box->viewport()->rect().contains(inBox);
    };
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return shownInList(selected); }))
        << "the selected row is scrolled into view";
    ASSERT_NE(section->thisZoom(), nullptr);
    const QWidget* box = section->findChild<QWidget*>("zoomList");
    EXPECT_LE(box->height(), 300);
    const int below = section->thisZoom()->mapTo(section.get(), QPoint(0, 0)).y() -
                      box->mapTo(section.get(), QPoint(0, 0)).y();
    EXPECT_LT(below, 500) << "\"This Zoom\" follows a list of a few rows' height";
    // Choosing another row leaves the list where it was.
    const int scrolled = selected->mapTo(section.get(), QPoint(0, 0)).y();
    const int rowHeight = selected->height();
    studio.selectZoom(studio.zoomCues()[31].id);
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        return section->rows().size() == 45u && section->rows()[31]->isSelected() && shownInList(section->rows()[31]);
    }));
    EXPECT_NEAR(section->rows()[31]->mapTo(section.get(), QPoint(0, 0)).y(), scrolled + rowHeight, 80);
}

TEST_F(ZoomSectionTest, EachSettingOfTheSelectedZoomIsOneNamedStep) {
    ZoomCue start = cueAt(1, 4);
    start.zoom = 1.75;
    start.skipsEasing = true;
    start.style = ZoomStyle::snappy;
    start.angle = zoom::TiltPreset::hero;
    RecordingStudioModel& studio = openSelected(start, 3);
    EXPECT_EQ(section->depthRow()->chips()->selected(), 0) << "1.75 shows as 1.5×";
    for (const ZoomMotionTile* tile : section->motionTiles())
        EXPECT_EQ(tile->isSelected(), tile->style() == ZoomStyle::cut) << "a zoom skipping its easing shows Cut";
    for (const StudioAngleTile* tile : section->angleTiles()) EXPECT_FALSE(tile->isSelected()) << "hero has no tile";

    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool(const ZoomCue&)> written;
        const char* step;
    };
    const Case cases[] = {
        {"Depth", [&] { section->depthRow()->chips()->onSelect(1); },
         [](const ZoomCue& c) { return c.zoom == 2.0; }, "Zoom Depth"},
        {"Motion", [&] { section->motionTiles()[0]->click(); },
         [](const ZoomCue& c) { return c.style == ZoomStyle::smooth && !c.skipsEasing; }, "Zoom Motion"},
        {"Angle", [&] { section->angleTiles()[1]->click(); },
         [](const ZoomCue& c) { return c.angle == zoom::TiltPreset::left; }, "Zoom Angle"},
        {"Follow Auto", [&] { section->followRow()->chips()->onSelect(1); },
         [](const ZoomCue& c) { return c.anchorMode == ZoomAnchorMode::smartAnchor; }, "Zoom Follow"},
        {"Use this zoom off", [&] { section->useSwitch()->click(); },
         [](const ZoomCue& c) { return !c.isEnabled; }, "Skip Zoom"},
        {"Use this zoom on", [&] { section->useSwitch()->click(); },
         [](const ZoomCue& c) { return c.isEnabled; }, "Use Zoom"},
        {"the shuffle never keeps the angle", [&] { studio.turnSelectedZoomToRandomAngle(); },
         [](const ZoomCue& c) { return c.angle != zoom::TiltPreset::left; }, "Zoom Angle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t steps = studio.editUndoManager().undoCount();
        c.act();
        EXPECT_TRUE(c.written(*studio.selectedZoomCue()));
        EXPECT_EQ(studio.editUndoManager().undoCount(), steps + 1);
        EXPECT_EQ(studio.editUndoManager().undoActionName(), c.step);
        EXPECT_FALSE(studio.zoomEditSnapshot().has_value());
        settle();  // back in the event loop: the next change starts its own step
    }
    // Choosing what is already chosen leaves no step.
    const std::size_t steps = studio.editUndoManager().undoCount();
    section->setDepth(2.0);
    section->setMotion(ZoomStyle::smooth);
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);
}

TEST_F(ZoomSectionTest, SpotAimsAtThePointerAndTheAimPadDragIsOneStep) {
    ZoomCue start = cueAt(1, 4);
    start.pinnedPoint = {0.9, 0.1};
    RecordingStudioModel& studio = openSelected(start, 3);
    EXPECT_EQ(section->aimPad(), nullptr) << "no aim card while the zoom follows the pointer";
    studio.seek(1.5);
    const auto pointer = studio.pointerLocation(studio.currentTime());
    ASSERT_TRUE(pointer.has_value());
    section->followRow()->chips()->onSelect(2);
    EXPECT_EQ(studio.selectedZoomCue()->anchorMode, ZoomAnchorMode::pinnedAnchor);
    EXPECT_EQ(studio.selectedZoomCue()->pinnedPoint, *pointer) << "Spot aims at the pointer at the playhead";
    ASSERT_NE(section->aimPad(), nullptr);
    ASSERT_NE(section->aimAtPointerButton(), nullptr);

    settle();
    ZoomAimPad* pad = section->aimPad();
    pad->resize(200, 100);
    const std::size_t steps = studio.editUndoManager().undoCount();
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, pad->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(pad, &event);
    };
    send(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
    send(QEvent::MouseMove, {40, 50}, Qt::LeftButton);
    send(QEvent::MouseMove, {20, 50}, Qt::LeftButton);
    EXPECT_EQ(section->aimPad(), pad) << "the pad stays through its drag";
    EXPECT_EQ(pad->fields().point, (zoom::Point{0.1, 0.5}));
    EXPECT_FALSE(section->nearEdgeNote()->isHidden()) << "depth 2 at x 0.1 is near the edge";
    send(QEvent::MouseButtonRelease, {20, 50}, Qt::NoButton);
    EXPECT_EQ(studio.selectedZoomCue()->pinnedPoint, (zoom::Point{0.1, 0.5}));
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps + 1);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Aim Zoom");
    settle();

    section->aimAtPointerButton()->click();
    EXPECT_EQ(studio.selectedZoomCue()->pinnedPoint, *pointer);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Aim Zoom");
    EXPECT_TRUE(section->nearEdgeNote()->isHidden());
}

TEST_F(ZoomSectionTest, WithoutPointerDataThereIsNoAimAtPointer) {
    ZoomCue start = cueAt(1, 4);
    start.anchorMode = ZoomAnchorMode::pinnedAnchor;
    start.pinnedPoint = {0.7, 0.3};
    RecordingStudioModel& studio = openSelected(start, 0);
    ASSERT_NE(section->aimPad(), nullptr);
    EXPECT_EQ(section->aimAtPointerButton(), nullptr);
    const std::size_t steps = studio.editUndoManager().undoCount();
    section->aimAtPointer();
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);
    EXPECT_EQ(studio.selectedZoomCue()->pinnedPoint, (zoom::Point{0.7, 0.3}));
}

TEST_F(ZoomSectionTest, FromClicksReplacesEveryZoomAsOneStep) {
    RecordingStudioModel& studio = openWith({cueAt(8, 9.5)}, 12);
    EXPECT_EQ(section->fromClicksButton()->toolTip(), "Make zooms from the 12 clicks in this recording");
    const std::vector<ZoomCue> handMade = studio.zoomCues();
    section->fromClicksButton()->click();
    EXPECT_NE(studio.zoomCues(), handMade);
    EXPECT_FALSE(studio.zoomCues().empty());
    EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Reset Zooms");
    studio.undo();
    EXPECT_EQ(studio.zoomCues(), handMade);
}

TEST_F(ZoomSectionTest, TheRowMenuOffersWhatAppliesToTheSelectedZoom) {
    RecordingStudioModel& studio = openSelected(cueAt(1, 3));
    EXPECT_EQ(menuItems(), (Titles{"Duplicate", "Use as Default for New Zooms", "Remove Zoom"}));
    ZoomCue same = cueAt(5, 7);
    studio.setZoomCues({studio.zoomCues()[0], same});
    EXPECT_EQ(menuItems(),
              (Titles{"Duplicate", "Apply to All Zooms (off)", "Use as Default for New Zooms", "Remove Zoom"}));
    section->rowMenu()->actions().at(2)->trigger();
    EXPECT_EQ(menuItems(), (Titles{"Duplicate", "Apply to All Zooms (off)", "Default for New Zooms (off)", "Remove Zoom"}));
    section->rowMenu()->actions().back()->trigger();
    EXPECT_EQ(studio.zoomCues().size(), 1u);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Remove Zoom");
    EXPECT_EQ(section->thisZoom(), nullptr);
}

TEST_F(ZoomSectionTest, ZoomsOffDisableAllButTheirSwitch) {
    RecordingStudioModel& studio = openSelected(cueAt(1, 3));
    EXPECT_EQ(section->zoomSwitch()->toolTip(), "Turn every zoom off");
    section->zoomSwitch()->click();
    EXPECT_FALSE(studio.zoomEnabled());
    EXPECT_EQ(studio.editUndoManager().undoCount(), 0u);
    EXPECT_EQ(section->zoomSwitch()->toolTip(), "Turn zooms on");
    EXPECT_TRUE(section->zoomSwitch()->isEnabled());
    EXPECT_FALSE(section->zoomContent()->isEnabled());
    EXPECT_FALSE(section->thisZoom()->isEnabled());
    section->zoomSwitch()->click();
    EXPECT_TRUE(section->thisZoom()->isEnabled());
}

}  // namespace
}  // namespace studio::testing
