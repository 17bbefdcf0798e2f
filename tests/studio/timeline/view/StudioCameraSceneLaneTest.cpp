// The camera moment lane and its blocks over a loaded model with a camera movie: labels, drags
// that end as one undo step, trims that keep a second, clicks on empty space, and the menus.
#include <gtest/gtest.h>

#include <memory>

#include <QMenu>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioCameraSceneBlock.h"
#include "studio/timeline/view/StudioCameraSceneLane.h"
#include "StudioLaneHarness.h"
#include "ui/DesignTokens.h"

namespace studio::testing {
namespace {

RecordingCameraScene momentAt(double start, double end,
                              RecordingCameraSceneLook look = RecordingCameraSceneLook::full) {
    RecordingCameraScene scene;
    scene.start = start;
    scene.end = end;
    scene.look = look;
    return scene;
}

// A 20 s recording with a camera, on a lane 1,000 points wide: 50 points a second.
class CameraLaneTest : public StudioLaneTest {
protected:
    void SetUp() override {
        StudioLaneTest::SetUp();
        openLoaded(makeSession({.seconds = 20, .camera = true}));
        ASSERT_TRUE(model->hasCameraVideo());
    }

    StudioCameraSceneLane& makeLane(std::vector<RecordingCameraScene> scenes) {
        model->setCameraScenes(std::move(scenes));
        m_lane = std::make_unique<StudioCameraSceneLane>(*model);
        m_lane->resize(1000, StudioCameraSceneLane::kHeight);
        m_lane->setTimelineGeometry({{1000, 20, 1}, 0, 20});
        m_lane->show();
        settle();
        return *m_lane;
    }
    const RecordingCameraScene& stored(const RecordingCameraScene& scene) {
        for (const auto& s : model->cameraScenes()) {
            if (s.id == scene.id) return s;
        }
        ADD_FAILURE() << "moment gone";
        return scene;
    }
    QMenu* menuOf(QWidget& widget, QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
        QApplication::sendEvent(&widget, &event);
        return widget.findChildren<QMenu*>().isEmpty() ? nullptr : widget.findChildren<QMenu*>().last();
    }

    std::unique_ptr<StudioCameraSceneLane> m_lane;
};

TEST_F(CameraLaneTest, BlocksNameWhatTheCameraDoesWhenThereIsRoom) {
    struct Case {
        const char* name;
        RecordingCameraScene scene;
        QString label;  // empty: the symbol alone
    };
    const Case cases[] = {
        {"70 points", momentAt(0, 1.4), {}},
        {"full", momentAt(3, 5), "Camera only"},
        {"side", momentAt(6, 8, RecordingCameraSceneLook::side), "Camera side"},
        {"small", momentAt(9, 11, RecordingCameraSceneLook::small), "Camera small"},
    };
    std::vector<RecordingCameraScene> scenes;
    for (const Case& c : cases) scenes.push_back(c.scene);
    makeLane(scenes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudioCameraSceneBlock* block = m_lane->block(c.scene.id);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->showsText(), !c.label.isEmpty());
        if (!c.label.isEmpty()) {
            EXPECT_EQ(cameraSceneLabel(c.scene.look), c.label);
        }
        EXPECT_EQ(block->tip(), "Only the camera shows here");
    }
    // Without a timeline length a moment still shows, small, at the start.
    m_lane->setTimelineGeometry({{1000, 0, 1}, 0, 0});
    EXPECT_EQ(m_lane->block(cases[1].scene.id)->frame(), (StudioLaneBlockFrame{0, 24}));
}

TEST_F(CameraLaneTest, DragsStopAtNeighboursAndTrimsKeepASecond) {
    const RecordingCameraScene moment = momentAt(2, 4);
    const RecordingCameraScene neighbour = momentAt(8, 10);
    const RecordingCameraScene brief = momentAt(14, 14.7);
    makeLane({moment, neighbour, brief});
    StudioPointer pointer(*m_lane);
    struct Case {
        const char* name;
        RecordingCameraScene scene;
        QPointF from, to;
        TimeRange result;
        const char* action;
    };
    const Case cases[] = {
        {"move onto the neighbour stops at its edge", moment, {150, 20}, {600, 20}, {6, 8}, "Move Camera Moment"},
        {"trim the end left stops a second after the start", moment, {397, 20}, {200, 20}, {6, 7},
         "Change Camera Moment"},
        {"trim the start right stops a second before the end", neighbour, {403, 20}, {480, 20}, {9, 10},
         "Change Camera Moment"},
        // 0.7 s long: trimming it shorter leaves it as it is rather than growing it to a second.
        {"a short moment is not lengthened by a trim", brief, {733, 20}, {600, 20}, {14, 14.7}, nullptr},
        // A trimmed edge stops at the neighbour; the other edge stays where it was.
        {"trim the start left onto a neighbour keeps the end", neighbour, {453, 20}, {200, 20}, {7, 10},
         "Change Camera Moment"},
        {"trim the end right onto a neighbour keeps the start", moment, {347, 20}, {450, 20}, {6, 7}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int revision = model->undoRevision();
        pointer.drag(c.from, c.to);
        settle();
        EXPECT_DOUBLE_EQ(stored(c.scene).start, c.result.lower);
        EXPECT_DOUBLE_EQ(stored(c.scene).end, c.result.upper);
        EXPECT_EQ(model->undoRevision(), revision + (c.action ? 1 : 0));
        if (c.action) {
            EXPECT_EQ(model->editUndoManager().undoActionName(), c.action);
        }
        EXPECT_EQ(model->selectedCameraSceneID(), c.scene.id);
        EXPECT_FALSE(model->cameraSceneEditSnapshot());
    }
}

TEST_F(CameraLaneTest, AClickOnEmptySpaceSeeksAndClearsTheSelection) {
    const RecordingCameraScene moment = momentAt(12, 14);
    makeLane({moment});
    StudioPointer pointer(*m_lane);
    struct Case {
        double x;
        double time;
    };
    for (const Case& c : {Case{150, 3}, Case{1200, 20}}) {
        model->selectCameraScene(moment.id);
        pointer.click(QPointF(c.x, 20));
        EXPECT_DOUBLE_EQ(model->currentTime(), c.time) << c.x;
        EXPECT_FALSE(model->selectedCameraSceneID()) << c.x;
    }
    pointer.click(QPointF(650, 20));
    EXPECT_EQ(model->selectedCameraSceneID(), moment.id) << "a click on the block selects it";
    EXPECT_DOUBLE_EQ(model->currentTime(), 20) << "and leaves the playhead";
}

TEST_F(CameraLaneTest, MenusSwitchTheLookRemoveAndAddAtThePlayhead) {
    const RecordingCameraScene moment = momentAt(2, 5);
    makeLane({moment});
    StudioCameraSceneBlock& block = *m_lane->block(moment.id);
    QMenu* menu = menuOf(block, QPoint(60, 20));
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions()) {
        if (!action->text().isEmpty()) titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"Camera", "Full", "Side", "Small", "Remove"}));
    QAction* full = menu->actions()[1];
    QAction* side = menu->actions()[2];
    EXPECT_TRUE(full->isChecked());
    const int revision = model->undoRevision();
    full->trigger();
    settle();
    EXPECT_EQ(model->undoRevision(), revision) << "the look it has already";
    side->trigger();
    settle();
    EXPECT_EQ(stored(moment).look, RecordingCameraSceneLook::side);
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Change Camera Moment");
    menu->close();

    model->seek(3);
    QMenu* laneMenu = menuOf(*m_lane, QPoint(800, 20));
    ASSERT_NE(laneMenu, nullptr);
    ASSERT_EQ(laneMenu->actions()[0]->text(), "Add Camera Moment at Playhead");
    laneMenu->actions()[0]->trigger();
    settle();
    EXPECT_EQ(model->cameraScenes().size(), 1u) << "the playhead is inside a moment";
    model->seek(10);
    laneMenu->actions()[0]->trigger();
    settle();
    ASSERT_EQ(model->cameraScenes().size(), 2u);
    EXPECT_DOUBLE_EQ(model->cameraScenes()[1].start, 10);
    EXPECT_EQ(m_lane->blocks().size(), 2u);
    laneMenu->close();

    menuOf(*m_lane->block(moment.id), QPoint(60, 20))->actions().back()->trigger();
    settle();
    EXPECT_EQ(model->cameraScenes().size(), 1u);
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Remove Camera Moment");
}

TEST_F(CameraLaneTest, PaintsOrangeBlocks) {
    const RecordingCameraScene selected = momentAt(1, 4);
    makeLane({selected, momentAt(6, 7.2, RecordingCameraSceneLook::side),
              momentAt(10, 14, RecordingCameraSceneLook::small)});
    for (StudioCameraSceneBlock* block : m_lane->findChildren<StudioCameraSceneBlock*>()) block->grab();
    model->selectCameraScene(selected.id);
    // A camera moment's selection shows at once: its block has no springs.
    for (StudioCameraSceneBlock* block : m_lane->findChildren<StudioCameraSceneBlock*>()) {
        if (!block->isVisible()) continue;
        block->grab();
        EXPECT_DOUBLE_EQ(block->selectionAmount(), block->isSelected() ? 1 : 0);
    }
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::forceAppearance(m_lane.get(), appearance);
        const QImage picture = m_lane->grab().toImage();
        const QColor face = picture.pixelColor(60, 30);
        EXPECT_GT(face.red(), face.blue() + 80);
        keepPicture(picture, appearance == ui::Appearance::light ? "camera-lane-light" : "camera-lane-dark");
    }
}

}  // namespace
}  // namespace studio::testing
