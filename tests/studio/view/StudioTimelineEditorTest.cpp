// The timeline editor on a model over fake players, offscreen: its layout, zoom and scroll, the
// playhead and ruler scrubbing, the lanes it hosts, and its toolbar acting on the model.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

#include "foundation/Clock.h"
#include "studio/model/StudioModelHarness.h"
#include "studio/timeline/view/RecordingClipTimelineControl.h"
#include "studio/timeline/view/StudioTimelinePlayhead.h"
#include "studio/timeline/view/StudioTimelineRuler.h"
#include "studio/view/StudioAppearTransition.h"
#include "studio/view/StudioCapsuleButton.h"
#include "studio/view/StudioFloatingTransport.h"
#include "studio/view/StudioLaneHeader.h"
#include "studio/timeline/view/StudioZoomLaneBackground.h"
#include "studio/view/StudioTimelineEditor.h"
#include "studio/view/StudioTimelineToolbar.h"
#include "studio/view/StudioToolButton.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"

namespace studio::testing {
namespace {

// A lane header's place in the editor (the headers stand in a column of their own).
QRect inEditor(const StudioTimelineEditor& editor, const QWidget* header) {
    return {header->mapTo(&editor, QPoint(0, 0)), header->size()};
}

using testing_support::processEventsUntil;

// A lane that counts what the editor hands it and paints a plain band.
class ProbeLane final : public StudioTimelineLane {
public:
    explicit ProbeLane(QColor color) : m_color(color) {}
    int geometryChanges = 0;

protected:
    void timelineGeometryChanged() override { ++geometryChanges; }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(0, 4, 0, -4), m_color);
    }

private:
    QColor m_color;
};

void press(QWidget& widget, QPointF at, QEvent::Type type) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, {});
    QApplication::sendEvent(&widget, &event);
}

void clickButton(QMessageBox& box, const QString& title) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == title) {
            button->click();
            return;
        }
    }
    FAIL() << "no button " << title.toStdString();
}

class StudioTimelineEditorTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }
    void TearDown() override {
        editor.reset();
        StudioModelTest::TearDown();
    }

    // An editor whose lanes area is 1,000 points wide, over a loaded 10 s recording.
    StudioTimelineEditor& makeEditor(const SessionSpec& spec = {}) {
        RecordingStudioModel& loaded = openLoaded(makeSession(spec));
        editor = std::make_unique<StudioTimelineEditor>(loaded, [] {});
        editor->resize(1000 + 62 + 14, editor->preferredHeight());
        editor->show();
        EXPECT_TRUE(processEventsUntil([&] { return editor->isVisible(); }));
        return *editor;
    }
    StudioTimelineToolbar& toolbar() { return *editor->toolbar(); }

    std::unique_ptr<StudioTimelineEditor> editor;
};

TEST_F(StudioTimelineEditorTest, LaysOutTheToolbarHeadersRulerAndClipStrip) {
    StudioTimelineEditor& timeline = makeEditor();
    // Padding 6, toolbar 48, gap 4, knob room and ruler 42, clip strip 54 and 14 below it, 8.
    EXPECT_EQ(timeline.preferredHeight(), 176);
    EXPECT_EQ(timeline.height(), 176);
    EXPECT_EQ(toolbar().geometry(), QRect(14, 6, 1076 - 28, 48));
    EXPECT_EQ(timeline.lanesArea()->geometry(), QRect(62, 58, 1000, 42 + 68));
    EXPECT_EQ(timeline.ruler()->geometry(), QRect(0, 18, 1000, 18));
    EXPECT_EQ(inEditor(timeline, timeline.header(std::nullopt)), QRect(14, 100, 40, 54));
    EXPECT_EQ(timeline.header(std::nullopt)->accessibleName(), "Clips");
    EXPECT_EQ(timeline.clipLane()->geometry(), QRect(0, 0, 1000, 54));
    EXPECT_EQ(timeline.scale().viewportWidth, 1000);
    EXPECT_TRUE(timeline.scrollBar()->isHidden()) << "everything fits at zoom 1";
    EXPECT_EQ(timeline.ruler()->marks().labels.size(), 5u) << "a label every 2 s, none at 0";
}

TEST_F(StudioTimelineEditorTest, ZoomKeepsThePlayheadInPlaceAndScrollingMovesEveryView) {
    StudioTimelineEditor& timeline = makeEditor();
    RecordingStudioModel& studio = *model;
    studio.seek(2.5);
    EXPECT_FALSE(toolbar().zoomOutButton()->isEnabled());
    EXPECT_FALSE(toolbar().fitButton()->isEnabled());
    EXPECT_EQ(toolbar().zoomReadout()->text(), "100%");

    toolbar().zoomInButton()->click();
    EXPECT_DOUBLE_EQ(timeline.zoom(), 1.6);
    EXPECT_DOUBLE_EQ(timeline.scrollX(), 150) << "the playhead stays 250 points in";
    EXPECT_DOUBLE_EQ(timeline.playhead()->layout().x, 250);
    EXPECT_EQ(timeline.laneContent()->x(), -150);
    EXPECT_EQ(timeline.clipLane()->width(), 1600);
    EXPECT_EQ(toolbar().zoomReadout()->text(), "160%");
    EXPECT_TRUE(toolbar().zoomOutButton()->isEnabled());
    EXPECT_FALSE(timeline.scrollBar()->isHidden());
    EXPECT_EQ(timeline.scrollBar()->value(), 150);

    // A wheel notch down scrolls the lanes right; the ruler and the playhead follow.
    QWheelEvent wheel(QPointF(300, 20), QPointF(300, 20), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(timeline.laneContent(), &wheel);
    EXPECT_DOUBLE_EQ(timeline.scrollX(), 198);
    EXPECT_DOUBLE_EQ(timeline.playhead()->layout().x, 400 - 198);
    timeline.scrollBar()->setValue(600);
    EXPECT_DOUBLE_EQ(timeline.scrollX(), 600);
    EXPECT_EQ(timeline.laneContent()->x(), -600);
    EXPECT_FALSE(timeline.playhead()->layout().isOnScreen) << "the playhead at 400 is out of view";
    EXPECT_TRUE(timeline.playhead()->knob()->isHidden());

    // Out of view, the zoom turns around the middle of the view instead.
    const double middle = (600 + 500) / 160.0;
    EXPECT_DOUBLE_EQ(timeline.zoomAnchorTime(), middle);

    // The slider is logarithmic: all the way is the deepest zoom (2.4 for 10 s in 1,000 points).
    toolbar().zoomSlider()->setValue(toolbar().zoomSlider()->maximum());
    EXPECT_DOUBLE_EQ(timeline.zoom(), 2.4);
    EXPECT_FALSE(toolbar().zoomInButton()->isEnabled());
    EXPECT_EQ(toolbar().zoomReadout()->text(), "240%");

    toolbar().fitButton()->click();
    EXPECT_EQ(timeline.zoom(), 1);
    EXPECT_EQ(timeline.scrollX(), 0);
    EXPECT_TRUE(timeline.scrollBar()->isHidden());
    EXPECT_EQ(toolbar().zoomSlider()->value(), 0);
}

TEST_F(StudioTimelineEditorTest, PlaybackRevealsThePlayheadOnlyWhenZoomed) {
    StudioTimelineEditor& timeline = makeEditor();
    RecordingStudioModel& studio = *model;
    studio.seek(9);
    EXPECT_EQ(timeline.scrollX(), 0) << "at zoom 1 nothing scrolls";
    timeline.zoomTimeline(2.4, 0.0);
    ASSERT_EQ(timeline.scrollX(), 0);
    studio.seek(5);  // 1,200 points in: out of view, centred when paused
    EXPECT_DOUBLE_EQ(timeline.scrollX(), 700);
    studio.seek(5.5);  // still inside the margins
    EXPECT_DOUBLE_EQ(timeline.scrollX(), 700);
}

TEST_F(StudioTimelineEditorTest, TheKnobAndTheRulerScrubThroughTheModel) {
    StudioTimelineEditor& timeline = makeEditor();
    RecordingStudioModel& studio = *model;
    studio.seek(2);
    QWidget* knob = timeline.playhead()->knob();
    ASSERT_NE(knob, nullptr);
    ASSERT_FALSE(knob->isHidden());
    // The knob's box is centred on the playhead (x 200 of the lanes, which start at 62).
    EXPECT_EQ(knob->geometry(), QRect(62 + 200 - 14, 58, 28, 12));
    studio.play();
    ASSERT_TRUE(studio.isPlaying());

    // Each move scrubs to the time under the pointer, held to the recording.
    const auto knobPoint = [&](double laneX) { return QPointF(62 + laneX - knob->x(), 6); };
    press(*knob, knobPoint(200), QEvent::MouseButtonPress);
    EXPECT_FALSE(studio.isPlaying()) << "scrubbing pauses";
    struct Step { double laneX; double time; };
    for (const Step& step : {Step{700, 7}, Step{1400, 10}, Step{-300, 0}, Step{350, 3.5}}) {
        press(*knob, knobPoint(step.laneX), QEvent::MouseMove);
        EXPECT_DOUBLE_EQ(studio.currentTime(), step.time) << "dragged to " << step.laneX;
    }
    press(*knob, knobPoint(350), QEvent::MouseButtonRelease);
    EXPECT_EQ(knob->x(), 62 + 350 - 14) << "the knob follows the playhead";

    // The ruler scrubs on a press and on every move.
    press(*timeline.ruler(), QPointF(610, 9), QEvent::MouseButtonPress);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 6.1);
    press(*timeline.ruler(), QPointF(20, 9), QEvent::MouseMove);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 0.2);
    press(*timeline.ruler(), QPointF(20, 9), QEvent::MouseButtonRelease);

    // Hovering the clip strip shows the hover line and previews that moment.
    timeline.clipLane()->model().callbacks.hoverTimeDidChange(8.0);
    EXPECT_EQ(studio.timelineHoverTime(), 8.0);
    EXPECT_EQ(studio.hoverPreviewTime(), 8.0);
    ASSERT_TRUE(timeline.playhead()->layout().hoverX.has_value());
    EXPECT_DOUBLE_EQ(*timeline.playhead()->layout().hoverX, 800);
}

// A lane's background lies behind the sideways scrolling: zoomed in and scrolled, it still
// spans the view from edge to edge, level with its lane.
TEST_F(StudioTimelineEditorTest, LaneBackgroundsStayBehindTheScrolling) {
    StudioTimelineEditor& timeline = makeEditor();
    auto* zooms = new ProbeLane(QColor(80, 120, 240));
    timeline.setLane(StudioTimelineLaneKind::zooms, zooms);
    model->addZoom(2.0);
    ASSERT_TRUE(processEventsUntil([&] { return !timeline.areLanesMoving(); }));
    toolbar().zoomInButton()->click();
    toolbar().zoomInButton()->click();
    timeline.scrollBar()->setValue(300);
    ASSERT_DOUBLE_EQ(timeline.scrollX(), 300);
    const auto backgrounds = timeline.findChildren<StudioZoomLaneBackground*>();
    ASSERT_EQ(backgrounds.size(), 1u);
    const QWidget* background = backgrounds.front();
    EXPECT_TRUE(background->isVisibleTo(&timeline));
    const QRect placed(background->mapTo(timeline.lanesArea(), QPoint(0, 0)), background->size());
    const QRect lane(zooms->mapTo(timeline.lanesArea(), QPoint(0, 0)), zooms->size());
    EXPECT_EQ(placed.left(), 0);
    EXPECT_EQ(placed.width(), 1000);
    EXPECT_EQ(placed.top(), lane.top());
    EXPECT_EQ(placed.height(), lane.height());
    EXPECT_LT(lane.left(), -299) << "the lane itself scrolled";
}

TEST_F(StudioTimelineEditorTest, LanesShowWithTheirContentAndFollowTheZoom) {
    StudioTimelineEditor& timeline = makeEditor({.camera = true});
    RecordingStudioModel& studio = *model;
    ASSERT_TRUE(studio.zoomBlocks().empty());
    auto* zooms = new ProbeLane(QColor(80, 120, 240));
    auto* cameras = new ProbeLane(QColor(240, 120, 40));
    auto* annotations = new ProbeLane(QColor(120, 80, 200));
    timeline.setLane(StudioTimelineLaneKind::zooms, zooms);
    timeline.setLane(StudioTimelineLaneKind::cameraMoments, cameras);
    timeline.setLane(StudioTimelineLaneKind::annotations, annotations);
    std::optional<StudioAnnotationLaneLayout> told;
    timeline.setAnnotationLayoutObserver([&](const StudioAnnotationLaneLayout& layout) { told = layout; });
    EXPECT_EQ(timeline.preferredHeight(), 176) << "no lane has anything to show yet";
    EXPECT_TRUE(zooms->isHidden());

    studio.addZoom(2.0);
    ASSERT_EQ(studio.zoomBlocks().size(), 1u);
    EXPECT_TRUE(timeline.isLaneShown(StudioTimelineLaneKind::zooms));
    // The row opens on a spring, its room growing from none.
    EXPECT_TRUE(timeline.areLanesMoving());
    EXPECT_LT(timeline.preferredHeight(), 176 + 46);
    ASSERT_TRUE(processEventsUntil([&] { return !timeline.areLanesMoving(); })) << "the zoom lane never opened";
    EXPECT_DOUBLE_EQ(timeline.lanePresence(StudioTimelineLaneKind::zooms), 1);
    EXPECT_EQ(timeline.preferredHeight(), 176 + 46);
    EXPECT_EQ(timeline.height(), 176 + 46);
    EXPECT_EQ(zooms->geometry(), QRect(0, 60, 1000, 40));
    EXPECT_EQ(inEditor(timeline, timeline.header(StudioTimelineLaneKind::zooms)), QRect(14, 160, 40, 40));
    EXPECT_EQ(timeline.header(StudioTimelineLaneKind::zooms)->accessibleName(), "Zooms");
    EXPECT_DOUBLE_EQ(zooms->timelineGeometry().visibleEnd, 10);

    studio.addCameraSceneAtPlayhead();
    ASSERT_FALSE(studio.cameraScenes().empty());
    ASSERT_TRUE(processEventsUntil([&] { return !timeline.areLanesMoving(); })) << "the camera lane never opened";
    EXPECT_EQ(cameras->geometry(), QRect(0, 106, 1000, 40));

    // Two annotations at the same moment take two rows: 8 + 2 × 32 + 4 points.
    studio.seek(1);
    studio.addAnnotation(render::StudioAnnotationKind::text);
    studio.addAnnotation(render::StudioAnnotationKind::box);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->rowCount, 2);
    EXPECT_EQ(timeline.laneHeightFor(StudioTimelineLaneKind::annotations), 76);
    EXPECT_EQ(annotations->geometry(), QRect(0, 152, 1000, 76));
    EXPECT_EQ(timeline.preferredHeight(), 176 + 46 + 46 + 82);

    // Held lower than its lanes: the clip strip, the two lanes below it and a glimpse of the
    // annotations below them stay, the lanes scroll up and down (the wheel and the bar move them,
    // their headers with them), and a limit that leaves room again shows them whole.
    const int whole = timeline.preferredHeight();
    timeline.setHeightLimit(320);
    EXPECT_EQ(timeline.height(), 320);
    EXPECT_TRUE(timeline.verticalScrollBar()->isVisibleTo(&timeline));
    timeline.setHeightLimit(100);
    EXPECT_EQ(timeline.height(), timeline.leastHeight());
    EXPECT_EQ(timeline.leastHeight(), 176 + 46 + 46 + 6 + 20);
    const QWheelEvent down(QPointF(300, 20), QPointF(300, 20), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(timeline.laneContent(), const_cast<QWheelEvent*>(&down));
    EXPECT_EQ(timeline.scrollY(), 48) << "a notch down";
    EXPECT_DOUBLE_EQ(timeline.scrollX(), 0) << "not sideways";
    EXPECT_EQ(timeline.laneContent()->y(), -48);
    EXPECT_EQ(inEditor(timeline, timeline.header(StudioTimelineLaneKind::zooms)), QRect(14, 160 - 48, 40, 40));
    timeline.verticalScrollBar()->setValue(1000);
    EXPECT_EQ(timeline.scrollY(), whole - timeline.leastHeight()) << "down to the last lane";
    timeline.setHeightLimit(std::nullopt);
    EXPECT_EQ(timeline.height(), whole);
    EXPECT_EQ(timeline.scrollY(), 0);
    EXPECT_FALSE(timeline.verticalScrollBar()->isVisibleTo(&timeline));

    // Zoomed and scrolled: every lane is as wide as the content and told what is in view.
    const int before = zooms->geometryChanges;
    timeline.zoomTimeline(1.6, 2.5);
    EXPECT_GT(zooms->geometryChanges, before);
    EXPECT_EQ(zooms->width(), 1600);
    const StudioTimelineGeometry& geometry = zooms->timelineGeometry();
    EXPECT_DOUBLE_EQ(geometry.scrollX, 150);
    EXPECT_DOUBLE_EQ(geometry.visibleStart, (150 - 120) / 160.0);
    EXPECT_DOUBLE_EQ(geometry.visibleEnd, (150 + 1000 + 120) / 160.0);
    EXPECT_EQ(annotations->timelineGeometry().scrollX, 150);

    // Taking a lane out closes its row.
    timeline.setLane(StudioTimelineLaneKind::zooms, nullptr);
    EXPECT_FALSE(timeline.isLaneShown(StudioTimelineLaneKind::zooms));
    EXPECT_EQ(timeline.preferredHeight(), 176 + 46 + 82);

    if (const char* folder = std::getenv("KC_SCREENSHOT_DIR")) {
        for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
            ui::forceAppearance(editor.get(), appearance);
            editor->grab().save(QString::fromUtf8(folder) +
                                (appearance == ui::Appearance::dark ? "/timeline-dark.png" : "/timeline-light.png"));
        }
        ui::clearForcedAppearance(editor.get());
    }
}

TEST_F(StudioTimelineEditorTest, ToolbarButtonsScaleAndFadeAndReduceMotionStopsEveryMove) {
    StudioTimelineEditor& timeline = makeEditor();
    RecordingStudioModel& studio = *model;
    QAbstractButton* undoAll = toolbar().undoAllCutsButton();
    const auto* transition = undoAll->findChild<StudioAppearTransition*>();
    ASSERT_NE(transition, nullptr);
    studio.splitClip(5);
    EXPECT_FALSE(undoAll->isHidden());
    EXPECT_TRUE(transition->isMoving());
    EXPECT_LT(transition->amount(), 1) << "it grows from 0.8 as it fades in";
    ASSERT_TRUE(processEventsUntil([&] { return !transition->isMoving(); }));
    EXPECT_DOUBLE_EQ(transition->amount(), 1);
    EXPECT_EQ(undoAll->graphicsEffect(), nullptr) << "drawn plainly once it is there";

    ui::setEditorReduceMotion(true);
    studio.undo();
    EXPECT_TRUE(undoAll->isHidden()) << "gone at once";
    auto* zooms = new ProbeLane(QColor(80, 120, 240));
    timeline.setLane(StudioTimelineLaneKind::zooms, zooms);
    studio.addZoom(2.0);
    EXPECT_FALSE(timeline.areLanesMoving());
    EXPECT_EQ(timeline.preferredHeight(), 176 + 46) << "the zoom lane opens at once";
    ui::setEditorReduceMotion(false);
}

// A lane whose content goes while it still opens closes from where it is and ends closed; one
// that comes back while it closes ends fully open in its place.
TEST_F(StudioTimelineEditorTest, ALaneTurnedBackWhileItMovesEndsWhereItsContentSays) {
    // The lanes move on a clock of the test's, a frame at a time, so a busy machine can't carry
    // the lane past its turning point between two looks.
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    const std::unique_ptr<void, void (*)(void*)> realClockAfter(&clock, [](void*) { ui::useMotionClock(nullptr); });
    StudioTimelineEditor& timeline = makeEditor();
    RecordingStudioModel& studio = *model;
    auto* zooms = new ProbeLane(QColor(80, 120, 240));
    timeline.setLane(StudioTimelineLaneKind::zooms, zooms);
    const auto presence = [&] { return timeline.lanePresence(StudioTimelineLaneKind::zooms); };
    const auto frameUntil = [&](const std::function<bool()>& done) {
        return processEventsUntil([&] {
            if (done()) return true;
            clock.advance(1.0 / 60);
            return false;
        });
    };

    studio.addZoom(2.0);
    ASSERT_TRUE(frameUntil([&] { return presence() > 0.2; })) << "the zoom lane never began to open";
    ASSERT_TRUE(timeline.areLanesMoving());
    studio.undo();
    ASSERT_TRUE(studio.zoomBlocks().empty());
    ASSERT_TRUE(frameUntil([&] { return !timeline.areLanesMoving(); })) << "the zoom lane never settled";
    EXPECT_EQ(presence(), 0);
    EXPECT_TRUE(zooms->isHidden());
    EXPECT_TRUE(timeline.header(StudioTimelineLaneKind::zooms)->isHidden());
    EXPECT_EQ(timeline.preferredHeight(), 176);

    studio.redo();
    ASSERT_TRUE(frameUntil([&] { return !timeline.areLanesMoving(); }));
    studio.undo();
    ASSERT_TRUE(frameUntil([&] { return presence() < 0.8; })) << "the zoom lane never began to close";
    ASSERT_TRUE(timeline.areLanesMoving());
    studio.redo();
    ASSERT_TRUE(frameUntil([&] { return !timeline.areLanesMoving(); })) << "the zoom lane never settled";
    EXPECT_EQ(presence(), 1);
    EXPECT_FALSE(zooms->isHidden());
    EXPECT_FALSE(timeline.header(StudioTimelineLaneKind::zooms)->isHidden());
    EXPECT_EQ(zooms->geometry(), QRect(0, 60, 1000, 40));
    EXPECT_EQ(inEditor(timeline, timeline.header(StudioTimelineLaneKind::zooms)), QRect(14, 160, 40, 40));
    EXPECT_EQ(timeline.preferredHeight(), 176 + 46);
}

TEST_F(StudioTimelineEditorTest, TheToolbarActsOnTheModel) {
    StudioTimelineEditor& timeline = makeEditor();
    RecordingStudioModel& studio = *model;
    StudioTimelineToolbar& bar = toolbar();

    // The tools.
    EXPECT_TRUE(bar.selectTool()->isOn());
    bar.splitTool()->click();
    EXPECT_TRUE(studio.isSplitMode());
    EXPECT_TRUE(bar.splitTool()->isOn());
    EXPECT_FALSE(bar.selectTool()->isOn());
    bar.selectTool()->click();
    EXPECT_FALSE(studio.isSplitMode());

    // Undo All Cuts shows once something is cut and asks first.
    EXPECT_TRUE(bar.undoAllCutsButton()->isHidden());
    studio.seek(5);
    studio.splitClip(5);
    ASSERT_EQ(studio.clipTimeline().segments.size(), 2u);
    EXPECT_FALSE(bar.undoAllCutsButton()->isHidden());
    // Fully in before it is asked to go: a button that hasn't grown yet leaves at once.
    auto* undoAllCutsShown = bar.undoAllCutsButton()->findChild<StudioAppearTransition*>();
    ASSERT_NE(undoAllCutsShown, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !undoAllCutsShown->isMoving(); }));
    bar.undoAllCutsButton()->click();
    ASSERT_NE(bar.undoAllCutsQuestion(), nullptr);
    EXPECT_EQ(bar.undoAllCutsQuestion()->text(), "Undo all cuts?");
    EXPECT_EQ(bar.undoAllCutsQuestion()->informativeText(),
              "Every split, trim and speed change goes, and the whole recording comes back. To take back just your "
              "last edit, use Undo (Ctrl+Z).");
    clickButton(*bar.undoAllCutsQuestion(), "Cancel");
    ASSERT_TRUE(processEventsUntil([&] { return bar.undoAllCutsQuestion() == nullptr; }));
    EXPECT_EQ(studio.clipTimeline().segments.size(), 2u) << "Cancel leaves the cuts";
    bar.undoAllCutsButton()->click();
    ASSERT_NE(bar.undoAllCutsQuestion(), nullptr);
    clickButton(*bar.undoAllCutsQuestion(), "Undo All Cuts");
    EXPECT_EQ(studio.clipTimeline().segments.size(), 1u);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Reset Clips");
    // It shrinks and fades, then goes.
    EXPECT_FALSE(bar.undoAllCutsButton()->isHidden());
    EXPECT_TRUE(processEventsUntil([&] { return bar.undoAllCutsButton()->isHidden(); }));

    // Join and Delete follow the selection.
    studio.splitClip(5);
    studio.selectClip(studio.clipTimeline().segments[0].id);
    EXPECT_FALSE(bar.joinButton()->isHidden());
    EXPECT_FALSE(bar.deleteButton()->isHidden());
    EXPECT_EQ(bar.joinButton()->toolTip(), "Join with the Piece Beside It  (J)");
    bar.joinButton()->click();
    EXPECT_EQ(studio.clipTimeline().segments.size(), 1u);

    // The speed menu changes the clip under the playhead only.
    studio.splitClip(5);
    studio.seek(7);
    bar.transport()->onSpeed(2);
    ASSERT_EQ(studio.clipTimeline().segments.size(), 2u);
    EXPECT_EQ(studio.clipTimeline().segments[0].speed, 1);
    EXPECT_EQ(studio.clipTimeline().segments[1].speed, 2);
    EXPECT_EQ(bar.transport()->speedButton()->text(), "2\u00D7");
    EXPECT_EQ(studio.duration(), 7.5);
    EXPECT_EQ(bar.transport()->durationLabel()->text(), "0:07.5");

    // Back to the cut before and on to the next.
    bar.transport()->backButton()->click();
    EXPECT_DOUBLE_EQ(studio.currentTime(), 5);
    EXPECT_EQ(studio.selectedClipID(), studio.clipTimeline().segments[1].id);
    bar.transport()->backButton()->click();
    EXPECT_DOUBLE_EQ(studio.currentTime(), 0);
    bar.transport()->forwardButton()->click();
    EXPECT_DOUBLE_EQ(studio.currentTime(), 5);
    bar.transport()->forwardButton()->click();
    EXPECT_DOUBLE_EQ(studio.currentTime(), 7.5);

    // Export a Part sets a part from the playhead, then clears it.
    studio.seek(1);
    EXPECT_EQ(bar.exportPartButton()->text(), "Export a Part");
    bar.exportPartButton()->click();
    ASSERT_TRUE(studio.exportRange().has_value());
    EXPECT_DOUBLE_EQ(studio.exportRange()->lower, 1);
    EXPECT_DOUBLE_EQ(studio.exportRange()->upper, 4);
    EXPECT_EQ(bar.exportPartButton()->text(), "Whole Video");
    EXPECT_TRUE(bar.exportPartButton()->isAccented());
    EXPECT_EQ(bar.exportPartButton()->toolTip(), "Clear the part: export the whole video again  (I, O)");
    bar.exportPartButton()->click();
    EXPECT_FALSE(studio.exportRange().has_value());
    EXPECT_FALSE(bar.exportPartButton()->isAccented());
    (void)timeline;
}

// Stepping from clip to clip through the toolbar's transport lands on clip starts more than
// 0.01 s away (a speed below 0.25 counting as 0.25), or on the ends, pauses and selects the clip.
TEST_F(StudioTimelineEditorTest, CutJumpsLandOnClipStarts) {
    makeEditor();
    RecordingStudioModel& studio = *model;
    RecordingClipTimeline cuts;
    for (auto [start, end, speed] : {std::tuple{0.0, 4.0, 1.0}, std::tuple{5.0, 5.5, 0.1}, std::tuple{6.0, 9.0, 1.0}}) {
        cuts.segments.push_back(RecordingClipSegment::make(start, end, speed));
    }
    studio.setClipTimeline(cuts);
    // Clips start at 0, 4 and 4 + 0.5 / 0.25 = 6; the edit ends at 9.
    ASSERT_DOUBLE_EQ(studio.duration(), 9);
    struct Case { double currentTime; bool forward; double time; std::size_t clip; };
    for (const Case& c : {Case{0, true, 4, 1}, Case{3.995, true, 6, 2}, Case{5, true, 6, 2}, Case{7, true, 9, 2},
                          Case{5, false, 4, 1}, Case{4.005, false, 0, 0}, Case{0, false, 0, 0}, Case{9, false, 6, 2}}) {
        SCOPED_TRACE((c.forward ? "forward from " : "back from ") + std::to_string(c.currentTime));
        studio.seek(c.currentTime);
        if (c.currentTime < studio.duration()) studio.play();  // at the end, play starts over
        (c.forward ? toolbar().transport()->onNextCut : toolbar().transport()->onPreviousCut)();
        EXPECT_DOUBLE_EQ(studio.currentTime(), c.time);
        EXPECT_FALSE(studio.isPlaying());
        EXPECT_EQ(studio.selectedClipID(), studio.clipTimeline().segments[c.clip].id);
    }
    EXPECT_DOUBLE_EQ(studio.currentClipSpeed(), 1);
    studio.seek(4.5);
    EXPECT_DOUBLE_EQ(studio.currentClipSpeed(), 0.1) << "as stored";
    studio.setClipTimeline(RecordingClipTimeline{});
    EXPECT_DOUBLE_EQ(studio.currentClipSpeed(), 1) << "no clip";
}

// The join button between two clips selects the left one and joins them. Selecting refreshes
// the strip and hands it new callbacks while the old one is still running.
TEST_F(StudioTimelineEditorTest, TheClipStripsJoinButtonJoinsTheClipsBesideIt) {
    StudioTimelineEditor& timeline = makeEditor();
    RecordingStudioModel& studio = *model;
    studio.splitClip(5);
    ASSERT_EQ(studio.clipTimeline().segments.size(), 2u);
    studio.selectClip(studio.clipTimeline().segments[1].id);
    const auto buttons = timeline.clipLane()->model().joinButtonRects();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].clipID, studio.clipTimeline().segments[0].id);
    const QPointF at = buttons[0].rect.center();
    press(*timeline.clipLane(), at, QEvent::MouseButtonPress);
    press(*timeline.clipLane(), at, QEvent::MouseButtonRelease);
    EXPECT_EQ(studio.clipTimeline().segments.size(), 1u);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Join Clips");
}

TEST_F(StudioTimelineEditorTest, BeforeLoadingTheControlsAreOff) {
    RecordingStudioModel& unloaded = open(makeSession());
    editor = std::make_unique<StudioTimelineEditor>(unloaded, [] {});
    EXPECT_FALSE(toolbar().selectTool()->isEnabled());
    EXPECT_FALSE(toolbar().addButton()->isEnabled());
    EXPECT_FALSE(toolbar().transport()->isEnabled());
    EXPECT_FALSE(toolbar().exportPartButton()->isEnabled());
    EXPECT_FALSE(toolbar().zoomSlider()->isEnabled()) << "nothing to zoom yet";
    EXPECT_EQ(toolbar().zoomSlider()->value(), 0);
    EXPECT_TRUE(toolbar().undoAllCutsButton()->isHidden());
}

}  // namespace
}  // namespace studio::testing
