// The Studio's edit commands on fakes: one named undo step per user event, undone and redone to
// exact values; clips, zooms, annotations (pictures too), camera moments, delete selection,
// the playback rebuild, the canvas and its camera corners.

#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "StudioModelHarness.h"
#include "recorder/PointerCaptureFile.h"
#include "studio/model/StudioDefaults.h"
#include "studio/render/StudioAnnotationTiming.h"

namespace studio::testing {
namespace {

using render::StudioAnnotationKind;

class StudioCommandsTest : public StudioModelTest {
protected:
    // The edit as it is stored: what an undo must give back exactly.
    std::string storedEdit() const { return encodeEditDocument(model->makeEditDocument()).value(); }

    RecordingStudioModel& cutInto(RecordingStudioModel& studio, std::vector<RecordingClipSegment> segments) {
        studio.setClipTimeline(RecordingClipTimeline{std::move(segments)});
        settle();
        return studio;
    }

    static zoom::ZoomCue cue(double start, double end) {
        zoom::ZoomCue made;
        made.start = start;
        made.end = end;
        return made;
    }

    std::vector<render::StudioAnnotation> annotations() const {
        return render::decodeAnnotations(model->annotations());
    }

    // Runs `command` as one user event and returns to the event loop after it.
    void event(const std::function<void()>& command) {
        command();
        settle();
    }
};

// --- Undo steps ------------------------------------------------------------------------------

TEST_F(StudioCommandsTest, EachCommandIsOneNamedStepThatUndoesAndRedoesExactly) {
    struct Case {
        std::string name;
        std::function<void(RecordingStudioModel&)> command;
    };
    const std::vector<Case> cases = {
        {"Split Clip", [](RecordingStudioModel& s) { s.splitClip(3); }},
        {"Change Clip Speed", [](RecordingStudioModel& s) { s.setClipSpeed(2, s.clipTimeline().segments[0].id); }},
        {"Reset Clips", [](RecordingStudioModel& s) { s.resetClips(); }},
        {"Add Zoom", [](RecordingStudioModel& s) { s.addZoom(2.0); }},
        {"Add Text", [](RecordingStudioModel& s) { s.addAnnotation(StudioAnnotationKind::text); }},
        {"Add Arrow", [](RecordingStudioModel& s) { s.addAnnotation(StudioAnnotationKind::arrow); }},
        {"Add Camera Moment", [](RecordingStudioModel& s) { s.addCameraSceneAtPlayhead(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStudioModel& studio = openLoaded(makeSession({.camera = true}));
        studio.seek(1);
        const std::string before = storedEdit();
        event([&] { c.command(studio); });
        const std::string after = storedEdit();
        ASSERT_NE(after, before);
        EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);
        EXPECT_EQ(studio.editUndoManager().undoActionName(), c.name);
        event([&] { studio.undo(); });
        EXPECT_EQ(storedEdit(), before);
        EXPECT_EQ(studio.editUndoManager().redoActionName(), c.name);
        event([&] { studio.redo(); });
        EXPECT_EQ(storedEdit(), after);
        EXPECT_EQ(studio.editUndoManager().undoActionName(), c.name);
        model.reset();
    }
}

TEST_F(StudioCommandsTest, AfterEveryEditTheZoomCameraIsTheOneItsInputsMake) {
    const fs::path session = makeSession({.seconds = 30});
    recorder::PointerCaptureFile pointer;
    for (int k = 0; k <= 900; ++k) pointer.travel.push_back({k / 30.0, 0.5 + 0.4 * std::sin(k / 40.0), 0.4});
    for (int i = 0; i < 9; ++i) pointer.presses.push_back({.time = 1.5 + 3 * i, .x = 0.3, .y = 0.6});
    writeFile(session / "input.json", recorder::RecordingSession::encode(pointer).value());
    RecordingStudioModel& studio = openLoaded(session);
    const auto firstClip = [&studio] { return studio.clipTimeline().segments.front().id; };
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"add a zoom", [&] { studio.addZoom(4); }},
        {"split", [&] { studio.splitClip(10); }},
        {"speed", [&] { studio.setClipSpeed(2, firstClip()); }},
        {"remove a zoom", [&] { studio.removeZoom(studio.zoomCues().back().id); }},
        {"delete the first clip",
         [&] {
             studio.selectClip(firstClip());
             studio.deleteSelection();
         }},
        {"undo", [&] { studio.undo(); }},
        {"undo again", [&] { studio.undo(); }},
        {"redo", [&] { studio.redo(); }},
        {"zooms off", [&] { studio.setZoomEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = storedEdit();
        event(c.edit);
        EXPECT_NE(storedEdit(), before);
        const zoom::ViewportTimeline fresh(studio.zoomCues(), studio.pointerCapture(), studio.clipTimeline());
        EXPECT_DOUBLE_EQ(studio.viewportTimeline().duration(), studio.duration());
        EXPECT_TRUE(studio.viewportTimeline() == fresh);
    }
}

TEST_F(StudioCommandsTest, OneEventIsOneStepNamedByItsLastEdit) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    const std::string before = storedEdit();
    studio.addZoom(1.0);
    studio.addAnnotation(StudioAnnotationKind::text);
    settle();
    studio.addZoom(6.0);  // a later event: a step of its own
    settle();
    EXPECT_EQ(studio.editUndoManager().undoCount(), 2u);
    studio.undo();
    EXPECT_EQ(studio.zoomCues().size(), 1u);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Add Text");
    studio.undo();
    EXPECT_EQ(storedEdit(), before);
}

TEST_F(StudioCommandsTest, AnAnnotationDragIsCommittedByUndoAsEditAnnotationAndUndoneAlone) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    event([&] { studio.addAnnotation(StudioAnnotationKind::box); });
    const std::string added = storedEdit();
    render::StudioAnnotation box = annotations().front();

    studio.setAnnotationEditSnapshot(studio.annotations());  // a drag that ends where it began
    studio.updateAnnotation(box);
    studio.commitAnnotationEdit("Move Annotation");
    EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);

    studio.setAnnotationEditSnapshot(studio.annotations());
    for (double dx : {0.01, 0.02, 0.05}) studio.updateAnnotation(box.moved(dx, 0));
    EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);  // nothing registered while dragging
    studio.undo();  // the pending drag becomes its own step first, and that step is undone
    EXPECT_EQ(storedEdit(), added);
    EXPECT_FALSE(studio.annotationEditSnapshot());
    EXPECT_EQ(studio.editUndoManager().redoActionName(), "Edit Annotation");
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Add Box");
}

// --- Playback rebuild and the reframing focus ------------------------------------------------

TEST_F(StudioCommandsTest, ARebuildWhilePlayingSeeksBackAFrameBeforeTheEndAndResumesOnlyIfStillPlaying) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    screen->completeSeeks();
    studio.play();
    screen->advance(0.5);
    ASSERT_EQ(screen->rate(), 1);
    ASSERT_FALSE(studio.rebuildPlayback(studio.duration() + 4));
    EXPECT_DOUBLE_EQ(studio.currentTime(), studio.duration());
    EXPECT_NEAR(screen->seeks().back().seconds, studio.duration() - 1.0 / 30, 1e-9);
    EXPECT_EQ(screen->rate(), 0);
    screen->completeSeeks();
    EXPECT_EQ(screen->rate(), 1);

    ASSERT_FALSE(studio.rebuildPlayback(2));
    studio.pause();  // paused before the seek back lands
    screen->completeSeeks();
    EXPECT_EQ(screen->rate(), 0);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 2);
}

TEST_F(StudioCommandsTest, TheReframingFocusIsBuiltOncePerInvalidation) {
    const fs::path session = makeSession();
    recorder::PointerCaptureFile pointer;
    pointer.travel.push_back({1.0, 0.2, 0.3});
    writeFile(session / "input.json", recorder::RecordingSession::encode(pointer).value());
    RecordingStudioModel& studio = openLoaded(session);
    const int builds = studio.reframeFocusBuilds();
    EXPECT_TRUE(studio.resolveReframeFocus());
    EXPECT_TRUE(studio.resolveReframeFocus());
    EXPECT_EQ(studio.reframeFocusBuilds(), builds + 1);
    studio.splitClip(4);  // a new cut list invalidates it
    EXPECT_TRUE(studio.resolveReframeFocus());
    EXPECT_EQ(studio.reframeFocusBuilds(), builds + 2);
}

// --- Clips -----------------------------------------------------------------------------------

TEST_F(StudioCommandsTest, SplitsKeepAtLeastTheShortestPieceOnEachSide) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    cutInto(studio, {RecordingClipSegment::make(0, 0.5), RecordingClipSegment::make(0.5, 10)});
    studio.splitClip(0.1);
    EXPECT_EQ(studio.clipTimeline().segments.size(), 2u);
    EXPECT_FALSE(studio.editUndoManager().canUndo());
    studio.splitClip(0.2);
    const auto& segments = studio.clipTimeline().segments;
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_NEAR(segments[0].sourceEnd - segments[0].sourceStart, 0.2, 1e-9);
    EXPECT_NEAR(segments[1].sourceEnd - segments[1].sourceStart, 0.3, 1e-9);
    EXPECT_EQ(studio.selectedClipID(), segments[1].id);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 0.2);
}

TEST_F(StudioCommandsTest, ClipsJoinOnlyWhenTheyMeetWithinHalfAMillisecond) {
    struct Case {
        double gap;
        bool joins;
    };
    for (const Case c : {Case{0.0004, true}, Case{0.001, false}}) {
        SCOPED_TRACE(c.gap);
        RecordingStudioModel& studio = openLoaded(makeSession());
        cutInto(studio, {RecordingClipSegment::make(0, 4), RecordingClipSegment::make(4 + c.gap, 10, 2)});
        studio.selectClip(studio.clipTimeline().segments[1].id);
        EXPECT_EQ(studio.canJoinSelectedClip(), c.joins);
        const foundation::Uuid first = studio.clipTimeline().segments[0].id;
        studio.joinSelectedClip();
        EXPECT_EQ(studio.clipTimeline().segments.size(), c.joins ? 1u : 2u);
        if (c.joins) {
            EXPECT_EQ(studio.clipTimeline().segments[0].id, first);
            EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[0].speed, 2);  // the selected piece's
            EXPECT_EQ(studio.editUndoManager().undoActionName(), "Join Clips");
        }
        model.reset();
    }
}

TEST_F(StudioCommandsTest, SpeedsAreHeldToTheirRangeAndTransitionsToHalfTheShorterClip) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    cutInto(studio, {RecordingClipSegment::make(0, 1), RecordingClipSegment::make(1, 4)});
    const foundation::Uuid first = studio.clipTimeline().segments[0].id;
    const foundation::Uuid second = studio.clipTimeline().segments[1].id;
    studio.setTransition(RecordingClipTransition::Kind::crossfade, 2, first);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Change Transition");
    EXPECT_NEAR(studio.effectiveTransitionDuration(first).value(), 0.5, 1e-9);
    EXPECT_FALSE(studio.canTransition(second));

    studio.setClipSpeed(10, second);
    EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[1].speed, 8);
    settle();
    const std::size_t steps = studio.editUndoManager().undoCount();
    studio.setClipSpeed(8.0000001, second);
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);
    studio.setClipSpeed(0.1, second);
    EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[1].speed, 0.25);
    EXPECT_DOUBLE_EQ(studio.duration(), studio.clipTimeline().duration());

    studio.setTransition(std::nullopt, 0, first);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Remove Transition");
}

TEST_F(StudioCommandsTest, ResetIsAlwaysAStepAndDeletingPutsThePlayheadWhereTheClipBegan) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.seek(5);
    event([&] { studio.resetClips(); });  // already whole: still a step
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Reset Clips");
    EXPECT_DOUBLE_EQ(studio.currentTime(), 0);

    cutInto(studio, {RecordingClipSegment::make(0, 3), RecordingClipSegment::make(3, 6), RecordingClipSegment::make(6, 10)});
    const auto segments = studio.clipTimeline().segments;
    studio.selectClip(segments[1].id);
    studio.deleteSelection();
    EXPECT_DOUBLE_EQ(studio.currentTime(), 3);
    EXPECT_EQ(studio.selectedClipID(), segments[2].id);
    EXPECT_DOUBLE_EQ(studio.duration(), 7);
    studio.deleteSelection();  // the last clip: the playhead at the new end, the new last selected
    EXPECT_DOUBLE_EQ(studio.currentTime(), 3);
    EXPECT_EQ(studio.selectedClipID(), segments[0].id);
    EXPECT_FALSE(studio.canDeleteSelection());  // one clip left
    studio.deleteSelection();
    EXPECT_EQ(studio.clipTimeline().segments.size(), 1u);
}

TEST_F(StudioCommandsTest, CuttingDownToOneClipCarriesItsLookAndUndoGivesTheBaseLookBack) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    cutInto(studio, {RecordingClipSegment::make(0, 4), RecordingClipSegment::make(4, 10)});
    const foundation::Uuid second = studio.clipTimeline().segments[1].id;
    studio.setCustomLook(true, second);
    studio.setLook([](RecordingStudioStyle& look) { look.padding = 0.2; }, second);
    settle();
    const double basePadding = studio.style().padding;
    studio.selectClip(studio.clipTimeline().segments[0].id);
    event([&] { studio.deleteSelectedClip(); });
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.2);
    EXPECT_TRUE(studio.pieceLooks().empty());
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Delete Clip");
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.style().padding, basePadding);
    EXPECT_TRUE(studio.pieceLooks().contains(second));
    EXPECT_EQ(studio.clipTimeline().segments.size(), 2u);
}

// --- Zooms -----------------------------------------------------------------------------------

TEST_F(StudioCommandsTest, ANewZoomGoesAfterTheOneUnderThePlayheadOrNowhere) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.setZoomCues({cue(1, 3), cue(4, 6), cue(6.3, 8)});
    studio.addZoom(2.0);  // inside the first: after it, cut at the next
    ASSERT_EQ(studio.zoomCues().size(), 4u);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].start, 3);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].end, 4);
    EXPECT_EQ(studio.selectedCueID(), studio.zoomCues()[1].id);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].zoom, 1.5);
    EXPECT_EQ(studio.zoomCues()[1].style, zoom::ZoomStyle::smooth);
    EXPECT_EQ(studio.zoomCues()[1].anchorMode, zoom::ZoomAnchorMode::pinnedAnchor);
    settle();
    const std::size_t steps = studio.editUndoManager().undoCount();
    studio.addZoom(5.0);  // 6 ... 6.3 is the room left: under 0.5 s
    EXPECT_EQ(studio.zoomCues().size(), 4u);
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);
    studio.addZoom(9.8);  // the last second: starts 1 s before the end
    EXPECT_DOUBLE_EQ(studio.zoomCues().back().start, 9);
    EXPECT_DOUBLE_EQ(studio.zoomCues().back().end, 10);
}

// Zooms are timed on the recording: one added at the playhead asks for 3 s of it, which a clip
// at 4x plays in 0.75 s; the camera zooms in once and out once over it.
TEST_F(StudioCommandsTest, AZoomAtThePlayheadTakesThreeSecondsOfTheRecordingAtAnySpeed) {
    for (const double speed : {1.0, 4.0}) {
        SCOPED_TRACE(speed);
        RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 20}));
        studio.setZoomCues({});
        cutInto(studio, {RecordingClipSegment::make(0, 4), RecordingClipSegment::make(4, 16, speed),
                         RecordingClipSegment::make(16, 20)});
        studio.addZoom(5.0);
        ASSERT_EQ(studio.zoomCues().size(), 1u);
        EXPECT_DOUBLE_EQ(studio.zoomCues()[0].start, 4 + speed);
        EXPECT_DOUBLE_EQ(studio.zoomCues()[0].end, 7 + speed);
        const auto blocks = studio.zoomBlocks();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_DOUBLE_EQ(blocks[0].editorStart, 5);
        EXPECT_DOUBLE_EQ(blocks[0].editorEnd, 5 + 3 / speed);

        std::size_t runs = 0;
        bool zoomed = false;
        for (const zoom::ViewportFrame& f : studio.viewportTimeline().frames()) {
            if (f.magnification > 1.002 && !zoomed) ++runs;
            zoomed = f.magnification > 1.002;
        }
        EXPECT_EQ(runs, 1u);
    }
}

// A zoom dragged over a clip at 4x, with a double click on the other side of the screen inside
// it: the camera goes over to the click and stays zoomed in.
TEST_F(StudioCommandsTest, AZoomOverASpedUpClipStaysInThroughADoubleClick) {
    const fs::path session = makeSession({.seconds = 20});
    recorder::PointerCaptureFile pointer;
    for (int k = 0; k <= 600; ++k) {
        const double t = k / 30.0;
        pointer.travel.push_back({t, t < 11.5 ? 0.2 : t < 11.9 ? 0.2 + (t - 11.5) * 1.625 : 0.85, 0.5});
    }
    for (const double time : {12.0, 12.25}) {
        pointer.presses.push_back({.time = time, .x = 0.85, .y = 0.5});
        pointer.presses.push_back(
            {.time = time + 0.08, .x = 0.85, .y = 0.5, .phase = recorder::PointerPressEvent::PressPhase::up});
    }
    writeFile(session / "input.json", recorder::RecordingSession::encode(pointer).value());
    RecordingStudioModel& studio = openLoaded(session);
    studio.setZoomCues({});
    cutInto(studio, {RecordingClipSegment::make(0, 4), RecordingClipSegment::make(4, 16, 4),
                     RecordingClipSegment::make(16, 20)});
    studio.addZoom(4.25, 6.75);  // 5 ... 15 s of the recording
    ASSERT_EQ(studio.zoomCues().size(), 1u);
    ASSERT_EQ(studio.zoomCues()[0].anchorMode, zoom::ZoomAnchorMode::pointerAnchor);

    const zoom::ViewportTimeline& camera = studio.viewportTimeline();
    double lowest = studio.zoomCues()[0].zoom;
    for (double t = 5.1; t <= 6.4; t += 1.0 / 120) lowest = std::min(lowest, camera.frame(t).magnification);
    EXPECT_GT(lowest, 1.45);
    EXPECT_GT(camera.frame(6.4).anchor.x, 0.6);  // over at the click
}

TEST_F(StudioCommandsTest, TheRememberedLookGoesOnNewZoomsAndABadRecordIsNone) {
    struct Case {
        foundation::json::Value stored;
        double zoom;
        zoom::ZoomStyle style;
        zoom::TiltPreset angle;
    };
    using zoom::TiltPreset;
    using zoom::ZoomStyle;
    const std::vector<Case> cases = {
        {{{"zoom", 2.5}, {"style", "drift"}, {"angle", "hero"}}, 2.5, ZoomStyle::drift, TiltPreset::hero},
        {{{"zoom", 2.5}, {"style", "wobbly"}, {"angle", "hero"}}, 1.5, ZoomStyle::smooth, TiltPreset::flat},
        {{{"zoom", 2.5}, {"style", "drift"}}, 1.5, ZoomStyle::smooth, TiltPreset::flat},
        {{{"zoom", 3}, {"style", "cut"}, {"angle", "sideways"}}, 3, ZoomStyle::cut, TiltPreset::flat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        defaults().set(kNewZoomLookKey, c.stored);  // as earlier builds kept it
        RecordingStudioModel& studio = openLoaded(makeSession());
        studio.addZoom(1.0);
        ASSERT_EQ(studio.zoomCues().size(), 1u);
        EXPECT_DOUBLE_EQ(studio.zoomCues()[0].zoom, c.zoom);
        EXPECT_EQ(studio.zoomCues()[0].style, c.style);
        EXPECT_EQ(studio.zoomCues()[0].angle, c.angle);
        model.reset();
    }
}

TEST_F(StudioCommandsTest, AZoomWithEasingSkippedIsRememberedAsCut) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    zoom::ZoomCue jumpy = cue(1, 3);
    jumpy.skipsEasing = true;
    jumpy.angle = zoom::TiltPreset::left;
    studio.setZoomCues({jumpy, cue(4, 6)});
    studio.selectZoom(jumpy.id);
    EXPECT_FALSE(studio.selectedZoomMatchesDefaultLook());
    studio.useSelectedZoomAsDefault();
    EXPECT_EQ(studio.zoomLookRevision(), 1);
    EXPECT_TRUE(studio.selectedZoomMatchesDefaultLook());
    EXPECT_EQ(ZoomLook::stored(defaults())->style, zoom::ZoomStyle::cut);
    // Kept as JSON bytes, as the program's other structured settings are.
    const auto kept = defaults().data(kNewZoomLookKey);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, R"({"zoom":2,"style":"cut","angle":"left"})");
    EXPECT_TRUE(studio.canApplyZoomToAll());
    studio.applySelectedZoomToAll();
    for (const auto& each : studio.zoomCues()) {
        EXPECT_EQ(each.style, zoom::ZoomStyle::cut);
        EXPECT_FALSE(each.skipsEasing);
        EXPECT_EQ(each.angle, zoom::TiltPreset::left);
    }
    EXPECT_FALSE(studio.canApplyZoomToAll());
}

TEST_F(StudioCommandsTest, ADuplicateFillsTheGapAfterItsZoom) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.setZoomCues({cue(1, 3), cue(4, 6), cue(6.3, 8)});
    const foundation::Uuid first = studio.zoomCues()[0].id;
    studio.duplicateZoom(first);
    ASSERT_EQ(studio.zoomCues().size(), 4u);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].start, 3);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].end, 4);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Duplicate Zoom");
    studio.selectZoom(studio.zoomCues()[2].id);  // 4 ... 6 has only 0.3 s after it
    EXPECT_FALSE(studio.canDuplicateSelectedZoom());
}

TEST_F(StudioCommandsTest, ZoomAngleNeverRepeatsAndReachesEveryCandidate) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    zoom::ZoomCue hero = cue(1, 3);
    hero.angle = zoom::TiltPreset::hero;
    studio.setZoomCues({hero});
    studio.selectZoom(hero.id);
    studio.seedZoomAngles(7);
    std::set<zoom::TiltPreset> seen;
    zoom::TiltPreset previous = zoom::TiltPreset::hero;
    for (int k = 0; k < 60; ++k) {
        event([&] { studio.turnSelectedZoomToRandomAngle(); });
        const zoom::TiltPreset now = studio.zoomCues()[0].angle;
        EXPECT_NE(now, previous);
        seen.insert(now);
        previous = now;
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_FALSE(seen.contains(zoom::TiltPreset::hero));
    EXPECT_EQ(studio.editUndoManager().undoCount(), 60u);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Zoom Angle");
}

TEST_F(StudioCommandsTest, ZoomDragsStopAtNeighboursAndHalfASecond) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.setZoomCues({cue(1, 3), cue(4, 6), cue(7, 9)});
    zoom::ZoomCue middle = studio.zoomCues()[1];
    studio.setZoomEditSnapshot(studio.zoomCues());

    middle.start = 2;  // an edge past the neighbour's end
    studio.updateZoomCue(middle);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].start, 3);
    middle.start = 5.9;  // shrunk below half a second: the end keeps half a second after it
    middle.end = 6;
    studio.updateZoomCue(middle);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].start, 5.9);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].end, 6.4);
    middle.start = 6.5;  // moved as a whole into the next: stops against it, length kept
    middle.end = 8.5;
    studio.moveZoomCue(middle);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].start, 5);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].end, 7);
    studio.commitZoomEdit("Move Zoom");
    EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].start, 4);
    EXPECT_DOUBLE_EQ(studio.zoomCues()[1].end, 6);
}

// --- Canvas and camera corners ---------------------------------------------------------------

TEST_F(StudioCommandsTest, TheCanvasPadsTheRecordingOrTakesThePresetsShape) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    RecordingStudioStyle look = studio.style();
    look.padding = 0.1;
    studio.setStyle(look);
    EXPECT_EQ(studio.canvasSize(), QSizeF(2190, 1350));
    EXPECT_DOUBLE_EQ(studio.contentMagnification(), 1);
    look.padding = 0;
    studio.setStyle(look);
    EXPECT_EQ(studio.canvasSize(), QSizeF(1920, 1080));
    studio.setVideoCropRect(UnitRect{0, 0, 0.5, 1});
    EXPECT_EQ(studio.canvasSize(), QSizeF(960, 1080));
    EXPECT_DOUBLE_EQ(studio.contentMagnification(), 2);
    model.reset();

    RecordingStudioModel& tall = openLoaded(makeSession({.width = 1920, .height = 1200}));
    tall.setExportAspect(ExportAspectPreset::wide16x9);
    EXPECT_EQ(tall.canvasSize(), QSizeF(1920, 1080));
    EXPECT_FALSE(tall.fitContentAspect());
    tall.setExportAspect(ExportAspectPreset::square);
    EXPECT_EQ(tall.canvasSize(), QSizeF(1200, 1200));
}

TEST_F(StudioCommandsTest, CameraCornersSitAMarginInsideTheCard) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    RecordingStudioStyle look = studio.style();
    look.padding = 0.1;
    studio.setStyle(look);
    studio.setExportAspect(ExportAspectPreset::wide16x9);  // a 1920 by 1080 canvas
    ASSERT_EQ(studio.canvasSize(), QSizeF(1920, 1080));
    RecordingCameraBubbleSettings camera;
    camera.size = 0.2;
    camera.layout = RecordingCameraLayout::bubble;
    const UnitPoint bottomRight = studio.cameraCenter(RecordingStudioModel::CameraCorner::bottomRight, camera);
    EXPECT_NEAR(bottomRight.x, 0.8240625, 1e-9);
    EXPECT_NEAR(bottomRight.y, 0.765, 1e-9);
    camera.layout = RecordingCameraLayout::portrait;
    const UnitPoint topLeft = studio.cameraCenter(RecordingStudioModel::CameraCorner::topLeft, camera);
    EXPECT_NEAR(topLeft.x, 0.161875, 1e-9);
    EXPECT_NEAR(topLeft.y, 0.235, 1e-9);

    const UnitPoint topRight = studio.cameraCenter(RecordingStudioModel::CameraCorner::topRight, camera);
    camera.center = UnitPoint{topRight.x - 0.009, topRight.y + 0.009};
    EXPECT_EQ(studio.cameraCorner(camera), RecordingStudioModel::CameraCorner::topRight);
    camera.center = UnitPoint{topRight.x - 0.0101, topRight.y + 0.0101};
    EXPECT_EQ(studio.cameraCorner(camera), std::nullopt);

    // A drag of the bubble moves the base look's camera, through the placement asked for.
    studio.moveCamera(UnitPoint{0.3, 0.4}, 1, [](UnitPoint p) { return UnitPoint{p.x, p.y + 0.1}; });
    EXPECT_DOUBLE_EQ(studio.style().camera.center.x, 0.3);
    EXPECT_DOUBLE_EQ(studio.style().camera.center.y, 0.5);
}

// --- Annotations -----------------------------------------------------------------------------

TEST_F(StudioCommandsTest, ANewMarkTakesThreeSecondsOrTheLastPartOfTheEdit) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.seek(2);
    studio.addAnnotation(StudioAnnotationKind::text);
    render::StudioAnnotation text = annotations().back();
    EXPECT_EQ(text.text, "Look here");
    EXPECT_EQ(text.color, render::StudioAnnotationColor::yellow);
    EXPECT_EQ(text.animation, render::StudioAnnotationAnimation::rise);
    EXPECT_DOUBLE_EQ(text.start, 2);
    EXPECT_DOUBLE_EQ(text.end, 5);
    EXPECT_NEAR(text.rect.width, 0.3, 1e-9);
    EXPECT_EQ(studio.selectedAnnotationID(), text.id);
    studio.seek(0);
    studio.revealAnnotation(text);
    EXPECT_NEAR(studio.currentTime(), 2 + render::entranceDuration(text), 1e-9);

    studio.seek(9.9);
    studio.addAnnotation(StudioAnnotationKind::box);
    render::StudioAnnotation box = annotations().back();
    EXPECT_NEAR(box.start, 9.6, 1e-9);
    EXPECT_NEAR(box.end, 10, 1e-9);
    EXPECT_EQ(box.color, render::StudioAnnotationColor::red);
    EXPECT_TRUE(box.text.empty());

    studio.endSelectedAnnotation(0);  // before its start: keeps 0.4 s
    EXPECT_NEAR(annotations().back().end, 10, 1e-9);
    studio.startSelectedAnnotation(10);
    EXPECT_NEAR(annotations().back().start, 9.6, 1e-9);
    EXPECT_FALSE(studio.editUndoManager().undoActionName().empty());
}

TEST_F(StudioCommandsTest, PicturesKeepTheirShapeAndTransparencyChoosesTheFrame) {
    struct Case {
        std::string file;
        std::function<void(const fs::path&)> write;
        QSize stored;
        double height;
        render::StudioImageFrame frame;
    };
    const auto picture = [](QSize size, bool alpha, const char* format) {
        return [=](const fs::path& path) {
            QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            image.fill(alpha ? QColor(200, 30, 30, 100) : QColor(30, 30, 200));
            ASSERT_TRUE(image.save(QString::fromStdString(path.string()), format));
        };
    };
    const auto svg = [](const fs::path& path) {
        writeFile(path, R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)"
                        R"(<rect width="100" height="50" fill="#3070f0"/></svg>)");
    };
    const auto pdf = [](const fs::path& path) {
        QPdfWriter writer(QString::fromStdString(path.string()));
        writer.setPageSize(QPageSize(QSizeF(4000, 3000), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setWindow(0, 0, 4000, 3000);  // in points
        painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    };
    const std::vector<Case> cases = {
        {"wide.png", picture({1000, 500}, true, "PNG"), {1000, 500}, 0.25 * 16 / 9 / 2, render::StudioImageFrame::sticker},
        {"photo.JPG", picture({400, 400}, false, "JPG"), {400, 400}, 0.25 * 16 / 9, render::StudioImageFrame::clean},
        {"tall.png", picture({100, 1000}, false, "PNG"), {100, 1000}, 0.6, render::StudioImageFrame::clean},
        {"logo.svg", svg, {2000, 1000}, 0.25 * 16 / 9 / 2, render::StudioImageFrame::sticker},
        {"page.pdf", pdf, {2000, 1500}, 0.25 * 16 / 9 * 0.75, render::StudioImageFrame::sticker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path session = makeSession();
        RecordingStudioModel& studio = openLoaded(session);
        const fs::path source = root() / c.file;
        c.write(source);
        studio.addImage(source);
        ASSERT_EQ(studio.annotations().size(), 1u);
        const render::StudioAnnotation image = annotations().front();
        EXPECT_EQ(studio.editUndoManager().undoActionName(), "Add Image");
        ASSERT_TRUE(image.imageName);
        const std::string extension = c.file.ends_with(".JPG") ? ".jpg" : ".png";
        EXPECT_TRUE(image.imageName->starts_with("image-"));
        EXPECT_TRUE(image.imageName->ends_with(extension));
        const QImage stored(QString::fromStdString((session / *image.imageName).string()));
        EXPECT_EQ(stored.size(), c.stored);
        if (c.file == "page.pdf") {
            // What the page leaves empty stays see-through; only the drawn square is ink.
            EXPECT_EQ(qAlpha(stored.pixel(stored.width() - 1, stored.height() - 1)), 0);
            EXPECT_EQ(stored.pixelColor(10, 10), QColor(Qt::red));
        }
        EXPECT_NEAR(image.rect.width, 0.25, 1e-9);
        EXPECT_NEAR(image.rect.height, c.height, 1e-4);
        EXPECT_NEAR(image.rect.y, 0.5 - c.height / 2, 1e-4);
        EXPECT_EQ(image.frameStyle, c.frame);
        EXPECT_DOUBLE_EQ(image.cornerRoundness, c.frame == render::StudioImageFrame::sticker ? 0 : 0.12);
        studio.undo();  // the annotation goes, the file stays
        EXPECT_TRUE(studio.annotations().empty());
        EXPECT_TRUE(fs::exists(session / *image.imageName));
        model.reset();
    }
}

TEST_F(StudioCommandsTest, ATextFileNamedAsAPictureShowsTheNoticeAndLeavesNothing) {
    for (const std::string name : {"notes.pdf", "notes"}) {
        SCOPED_TRACE(name);
        const fs::path session = makeSession();
        RecordingStudioModel& studio = openLoaded(session);
        const fs::path source = root() / name;
        writeFile(source, "just some words");
        notices.clear();
        studio.addImage(source);
        EXPECT_TRUE(studio.annotations().empty());
        EXPECT_FALSE(studio.editUndoManager().canUndo());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], "That image couldn't be added|" + name + " isn't a picture Kestrel Capture can read.");
        for (const auto& entry : fs::directory_iterator(session)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("image-")) << entry.path();
        }
        model.reset();
    }
}

TEST_F(StudioCommandsTest, UndoingTheAddOfTheSelectedMarkClearsTheSelection) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    event([&] { studio.addAnnotation(StudioAnnotationKind::arrow); });
    ASSERT_TRUE(studio.selectedAnnotationID());
    studio.undo();
    EXPECT_FALSE(studio.selectedAnnotationID());
    cutInto(studio, {RecordingClipSegment::make(0, 2), RecordingClipSegment::make(6, 10)});
    studio.redo();
    render::StudioAnnotation arrow = annotations().front();
    arrow.start = 2.5;
    arrow.end = 5.5;  // wholly cut away: no block
    studio.applyAnnotationChange(arrow, "Annotation Color");
    EXPECT_TRUE(studio.annotationBlocks().empty());
}

// --- Camera moments --------------------------------------------------------------------------

TEST_F(StudioCommandsTest, CameraMomentsTakeFourSecondsUpToTheNextOne) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 60, .camera = true}));
    struct Case {
        double playhead;
        std::optional<std::pair<double, double>> added;
    };
    studio.seek(10);
    studio.addCameraSceneAtPlayhead();
    ASSERT_EQ(studio.cameraScenes().size(), 1u);
    EXPECT_DOUBLE_EQ(studio.cameraScenes()[0].start, 10);
    EXPECT_DOUBLE_EQ(studio.cameraScenes()[0].end, 14);
    EXPECT_EQ(studio.cameraScenes()[0].look, RecordingCameraSceneLook::full);
    EXPECT_EQ(studio.selectedCameraSceneID(), studio.cameraScenes()[0].id);
    studio.seek(59.8);
    studio.addCameraSceneAtPlayhead();
    EXPECT_DOUBLE_EQ(studio.cameraScenes().back().start, 59);
    EXPECT_DOUBLE_EQ(studio.cameraScenes().back().end, 60);

    RecordingCameraScene later;
    later.start = 12;
    later.end = 20;
    studio.replaceCameraScenes({later}, "Add Camera Moment");
    for (const Case& c : {Case{10, std::pair(10.0, 12.0)}, Case{11.7, std::nullopt}, Case{15, std::nullopt}}) {
        SCOPED_TRACE(c.playhead);
        studio.seek(c.playhead);
        const std::size_t before = studio.cameraScenes().size();
        studio.addCameraSceneAtPlayhead();
        if (!c.added) {
            EXPECT_EQ(studio.cameraScenes().size(), before);
            continue;
        }
        ASSERT_EQ(studio.cameraScenes().size(), before + 1);
        EXPECT_DOUBLE_EQ(studio.cameraScenes()[0].start, c.added->first);
        EXPECT_DOUBLE_EQ(studio.cameraScenes()[0].end, c.added->second);
    }
}

TEST_F(StudioCommandsTest, ADraggedMomentSlidesAlongItsNeighbourAndOneDragIsOneStep) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 60, .camera = true}));
    RecordingCameraScene before;
    before.start = 15;
    before.end = 18;
    RecordingCameraScene dragged;
    dragged.start = 20;
    dragged.end = 24;
    event([&] { studio.replaceCameraScenes({before, dragged}, "Add Camera Moment"); });
    studio.setCameraSceneEditSnapshot(studio.cameraScenes());
    RecordingCameraScene proposed = dragged;
    proposed.start = 17;
    proposed.end = 21;
    studio.dragCameraScene(proposed);
    EXPECT_DOUBLE_EQ(studio.cameraScenes()[1].start, 18);
    EXPECT_DOUBLE_EQ(studio.cameraScenes()[1].end, 22);
    proposed.start = 18;
    proposed.end = 18.4;  // shorter than half a second: the last accepted stays
    studio.dragCameraScene(proposed);
    EXPECT_DOUBLE_EQ(studio.cameraScenes()[1].end, 22);
    studio.commitCameraSceneEdit("Move Camera Moment");
    EXPECT_EQ(studio.editUndoManager().undoCount(), 2u);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Move Camera Moment");

    studio.setCameraSceneEditSnapshot(studio.cameraScenes());  // a click: no step
    studio.commitCameraSceneEdit("Move Camera Moment");
    EXPECT_EQ(studio.editUndoManager().undoCount(), 2u);
    studio.updateCameraScene(dragged.id, RecordingCameraSceneLook::full);  // already full: no step
    EXPECT_EQ(studio.editUndoManager().undoCount(), 2u);
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.cameraScenes()[1].start, 20);
}

// --- Delete selection ------------------------------------------------------------------------

TEST_F(StudioCommandsTest, DeleteSelectionTakesAMomentThenAMarkThenAZoomThenAClip) {
    RecordingStudioModel& studio = openLoaded(makeSession({.camera = true}));
    cutInto(studio, {RecordingClipSegment::make(0, 5), RecordingClipSegment::make(5, 10)});
    studio.seek(1);
    studio.addZoom(1.0);
    const foundation::Uuid zoomID = *studio.selectedCueID();
    studio.addAnnotation(StudioAnnotationKind::box);
    studio.addCameraSceneAtPlayhead();
    // Selecting keeps one item; setting the fields directly stands several beside each other.
    studio.setSelectedClipID(studio.clipTimeline().segments[1].id);
    studio.setSelectedCueID(zoomID);
    studio.setSelectedAnnotationID(annotations().front().id);
    studio.setSelectedCameraSceneID(studio.cameraScenes().front().id);
    settle();
    const std::vector<std::string> names = {"Remove Camera Moment", "Remove Annotation", "Remove Zoom", "Delete Clip"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(studio.canDeleteSelection());
        event([&] { studio.deleteSelection(); });
        EXPECT_EQ(studio.editUndoManager().undoActionName(), name);
    }
    EXPECT_TRUE(studio.cameraScenes().empty());
    EXPECT_TRUE(studio.annotations().empty());
    EXPECT_TRUE(studio.zoomCues().empty());
    EXPECT_EQ(studio.clipTimeline().segments.size(), 1u);
    EXPECT_FALSE(studio.canDeleteSelection());
}

// --- Crossfade stills ------------------------------------------------------------------------

TEST_F(StudioCommandsTest, OneStillPerCrossfadeTakenJustBeforeTheCutAndDroppedWithIt) {
    const fs::path session = makeSession();
    std::vector<platform::MovieFrame> frames;
    for (int k = 0; k < 300; ++k) {
        QImage image(8, 8, QImage::Format_RGBA8888);
        image.fill(QColor(k % 256, 0, 0));
        frames.push_back(platform::MovieFrame{.image = image, .presentationTime = k / 30.0});
    }
    movieReader.setFrames(session / "screen.mov", frames);
    RecordingStudioModel& studio = openLoaded(session);
    cutInto(studio, {RecordingClipSegment::make(0, 4), RecordingClipSegment::make(6, 10)});
    EXPECT_TRUE(studio.transitionStills().empty());
    const foundation::Uuid first = studio.clipTimeline().segments[0].id;
    studio.setTransition(RecordingClipTransition::Kind::crossfade, 0.5, first);
    settle();
    ASSERT_EQ(studio.transitionStills().size(), 1u);
    const QImage& still = studio.transitionStills().at(4000);
    EXPECT_EQ(qRed(still.pixel(0, 0)), 119);  // the frame at 3.9667 s, never after 3.99 s
    const auto shown = studio.transitionStill(4.1);
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->weight, 0.001);
    studio.setTransition(RecordingClipTransition::Kind::fadeToBlack, 0.5, first);
    settle();
    EXPECT_TRUE(studio.transitionStills().empty());
    EXPECT_FALSE(studio.transitionStill(4.0));
}


// --- What the live preview asks ---------------------------------------------------------------

TEST_F(StudioCommandsTest, TheCameraShowsForAMomentOverAHiddenCameraAndTheFullLayoutOutranksMoments) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 60, .camera = true}));
    RecordingCameraScene small;
    small.start = 10;
    small.end = 20;
    small.look = RecordingCameraSceneLook::small;
    studio.replaceCameraScenes({small}, "Add Camera Moment");
    RecordingStudioStyle hidden = studio.style();
    hidden.camera.isVisible = false;
    studio.setStyle(hidden);
    EXPECT_TRUE(studio.isCameraVisible(15));
    EXPECT_EQ(studio.framedCameraScene(15).look, RecordingCameraSceneLook::small);
    EXPECT_DOUBLE_EQ(studio.framedCameraScene(15).amount, 1);
    EXPECT_EQ(studio.fullCameraAmount(15), 0);
    EXPECT_FALSE(studio.isCameraVisible(40));  // outside the moment the look hides it

    RecordingStudioStyle full = hidden;
    full.camera.isVisible = true;
    full.camera.layout = RecordingCameraLayout::camera;
    studio.setStyle(full);
    EXPECT_EQ(studio.framedCameraScene(15).amount, 0);
    EXPECT_EQ(studio.fullCameraAmount(15), 1);
    const auto span = studio.cameraSceneSourceSpan();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->timelineStart, 0);
    EXPECT_EQ(span->timelineEnd, 60);
}

TEST_F(StudioCommandsTest, WithoutACameraMovieEveryCameraQueryIsOff) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 60}));
    RecordingCameraScene side;
    side.start = 10;
    side.end = 20;
    side.look = RecordingCameraSceneLook::side;
    studio.setCameraScenes({side});
    EXPECT_FALSE(studio.isCameraVisible(15));
    EXPECT_EQ(studio.fullCameraAmount(15), 0);
    EXPECT_EQ(studio.framedCameraScene(15).amount, 0);
}

// Captions answer in source time; the age and the time left don't look at the bar being on,
// the line and its karaoke words do, and only a word-timed preset has karaoke words.
TEST_F(StudioCommandsTest, CaptionQueriesAnswerBetweenLinesAndOnlyWordTimedPresetsHaveKaraoke) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 20}));
    constexpr double inf = std::numeric_limits<double>::infinity();
    studio.applyTranscription({{"hello", 1, 1.5}, {"there", 1.6, 2}, {"later", 8, 9}},
                              {RecordingSubtitleCue{.start = 1, .end = 2, .text = "hello there"},
                               RecordingSubtitleCue{.start = 8, .end = 9, .text = "later"}});
    EXPECT_EQ(studio.subtitleText(1.5), "hello there");
    EXPECT_DOUBLE_EQ(studio.subtitleCueAge(1.5), 0.5);
    EXPECT_EQ(studio.subtitleCueAge(5), inf);
    EXPECT_EQ(studio.subtitleRemainingTime(5), inf);
    EXPECT_FALSE(studio.subtitleText(5));
    studio.setShowsSubtitles(false);
    EXPECT_FALSE(studio.subtitleText(1.5));
    EXPECT_DOUBLE_EQ(studio.subtitleCueAge(1.5), 0.5);
    studio.setShowsSubtitles(true);

    struct Case {
        SubtitlePreset preset;
        bool highlightsSpokenWord;
        bool karaoke;
    };
    for (const Case& c : {Case{SubtitlePreset::minimal, true, false}, Case{SubtitlePreset::classic, false, false},
                          Case{SubtitlePreset::classic, true, true}, Case{SubtitlePreset::pop, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        SubtitleBarStyle bar = studio.subtitleStyle();
        bar.preset = c.preset;
        bar.highlightsSpokenWord = c.highlightsSpokenWord;
        studio.setSubtitleStyle(bar);
        EXPECT_EQ(studio.karaokeLine(1.5).has_value(), c.karaoke);
    }
}

TEST_F(StudioCommandsTest, OnlyASynthesizedPointerIsDrawnAndOnlyUnbakedPressesAreEditable) {
    struct Case {
        std::optional<bool> synthesized;
        std::optional<bool> baked;
        bool editable;
    };
    for (const Case& c : {Case{std::nullopt, std::nullopt, false}, Case{true, std::nullopt, false},
                          Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.synthesized.value_or(-1) << c.baked.value_or(-1));
        recorder::CaptureManifest manifest;
        manifest.pointerSynthesized = c.synthesized;
        manifest.pressEffectsBaked = c.baked;
        RecordingStudioModel& studio = openLoaded(makeSession({.manifest = manifest}));
        EXPECT_EQ(studio.canEditPressEffects(), c.editable);
        if (!c.synthesized.value_or(false)) EXPECT_FALSE(studio.previewPointerFrame(1));
        model.reset();
    }
}

TEST_F(StudioCommandsTest, WithZoomsOffTheCardStandsAtTheNeutralAngleUnzoomed) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 20}));
    studio.setZoomCues({cue(2, 8)});
    studio.setZoomEnabled(false);
    EXPECT_EQ(studio.previewZoomAmount(5), 0);
    const zoom::CardAngle angle = studio.previewCardAngle(5);
    EXPECT_EQ(angle.rotationX, 0);
    EXPECT_EQ(angle.rotationY, 0);
    EXPECT_EQ(angle.roll, 0);
    EXPECT_EQ(angle.fieldOfView, 24);
    EXPECT_TRUE(angle.fillsCanvas);
}

}  // namespace
}  // namespace studio::testing
