// Edits on a loaded model: the draft autosave, looks with grouped undo, the camera corners, the
// sound effects, applying a document, selection, export and share states, and tear-down.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "StudioModelHarness.h"
#include "foundation/AtomicFile.h"
#include "recorder/RecordingProjectStore.h"
#include "studio/document/RecordingStudioStylePresetStore.h"
#include "studio/document/StoredRecordingStudioStyle.h"

namespace studio::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class StudioEditTest : public StudioModelTest {
protected:
    fs::path draftOf(const fs::path& session) const { return session / "edit.draft.json"; }
};

TEST_F(StudioEditTest, TenEditsATenthApartWriteOneDraftAQuarterSecondAfterTheLast) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_FALSE(studio.hasUnsavedChanges());
    for (int i = 1; i <= 10; ++i) {
        studio.setAudioVolume(1.0 - 0.05 * i);
        EXPECT_TRUE(studio.hasUnsavedChanges());
        advance(0.1);
        EXPECT_FALSE(fs::exists(draftOf(session))) << "edit " << i;
    }
    advance(0.14);
    EXPECT_FALSE(fs::exists(draftOf(session)));
    advance(0.02);
    ASSERT_TRUE(fs::exists(draftOf(session)));
    const auto draft = recorder::RecordingSession(session).readRecord<RecordingEditDocument>("edit.draft.json");
    ASSERT_TRUE(draft);
    EXPECT_EQ(*draft, studio.makeEditDocument());
    EXPECT_DOUBLE_EQ(draft->audioVolume.value(), 0.5);
}

TEST_F(StudioEditTest, UndoingBackToTheUntouchedRecordingRemovesTheDraft) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    RecordingStudioStyle look = studio.style();
    const double padding = look.padding;
    look.padding = 0.12;
    studio.setStyle(look);
    advance(0.3);
    ASSERT_TRUE(fs::exists(draftOf(session)));
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.style().padding, padding);
    advance(0.3);
    EXPECT_FALSE(fs::exists(draftOf(session)));
    EXPECT_FALSE(studio.hasUnsavedChanges());
    // The redo brings the edit and the draft back.
    studio.redo();
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.12);
    advance(0.3);
    EXPECT_TRUE(fs::exists(draftOf(session)));
}

TEST_F(StudioEditTest, AnUnwritableSessionKeepsTheChangesUnsavedAndNothingIsLost) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    foundation::failWritesForTesting(std::pair{foundation::WriteStep::create, ENOSPC});
    studio.setShowsKeystrokes(true);
    advance(0.3);
    foundation::failWritesForTesting(std::nullopt);
    EXPECT_FALSE(fs::exists(draftOf(session)));
    EXPECT_TRUE(studio.hasUnsavedChanges());
    studio.setShowsKeystrokes(true);  // the next edit tries again
    advance(0.3);
    EXPECT_TRUE(fs::exists(draftOf(session)));
}

TEST_F(StudioEditTest, AnUnreadableDraftIsKeptAsideBeforeItIsReplaced) {
    const fs::path session = makeSession();
    writeFile(draftOf(session), "{ not a document");
    RecordingStudioModel& studio = openLoaded(session);
    studio.setShowsKeystrokes(true);
    advance(0.3);
    EXPECT_EQ(readFile(session / "edit.draft-unreadable.json"), "{ not a document");
    EXPECT_TRUE(recorder::RecordingSession(session).readRecord<RecordingEditDocument>("edit.draft.json"));
}

TEST_F(StudioEditTest, PaddingEditsWithinTheWindowAreOneChangeLookStep) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    const double original = studio.style().padding;
    const int before = studio.undoRevision();
    for (double padding : {0.07, 0.08, 0.09, 0.10}) {
        RecordingStudioStyle look = studio.style();
        look.padding = padding;
        studio.setStyle(look);
        advance(0.3);
    }
    EXPECT_EQ(studio.undoRevision(), before + 1);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Change Look");
    advance(0.7);  // a fifth edit a second after the fourth starts a new step
    RecordingStudioStyle look = studio.style();
    look.padding = 0.2;
    studio.setStyle(look);
    EXPECT_EQ(studio.undoRevision(), before + 2);
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.10);
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.style().padding, original);
    EXPECT_FALSE(studio.editUndoManager().canUndo());
}

TEST_F(StudioEditTest, AnEditExactlyAtTheWindowsEndAndAfterAnUndoStartsANewStep) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    auto setPadding = [&](double padding) {
        RecordingStudioStyle look = studio.style();
        look.padding = padding;
        studio.setStyle(look);
    };
    setPadding(0.07);
    advance(0.6);
    setPadding(0.08);
    EXPECT_EQ(studio.undoRevision(), 2);
    studio.undo();
    advance(0.1);
    setPadding(0.09);
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.07);
}

// Each property keeps its own window: a clip's look edited inside a run of base-look edits is
// its own step, so both can be undone.
TEST_F(StudioEditTest, ABaseLookEditThenAClipLookEditAreTwoSteps) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.setClipTimeline(RecordingClipTimeline{{RecordingClipSegment::make(0, 4), RecordingClipSegment::make(4, 10)}});
    const foundation::Uuid clip = studio.clipTimeline().segments[1].id;
    settle();
    RecordingStudioStyle look = studio.style();
    const double padding = look.padding;
    look.padding = 0.15;
    studio.setStyle(look);
    advance(0.2);
    studio.setCustomLook(true, clip);
    EXPECT_TRUE(studio.pieceLooks().contains(clip));
    studio.undo();
    EXPECT_FALSE(studio.pieceLooks().contains(clip));
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.15);
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.style().padding, padding);
}

TEST_F(StudioEditTest, AnEqualLookNotifiesNobodyYetSchedulesTheSave) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    int styleNotices = 0;
    QObject::connect(&studio, &RecordingStudioModel::propertyChanged, [&](StudioProperty p) {
        if (p == StudioProperty::style) ++styleNotices;
    });
    const int revision = studio.undoRevision();
    studio.setStyle(studio.style());
    EXPECT_EQ(styleNotices, 0);
    EXPECT_EQ(studio.undoRevision(), revision);
    EXPECT_TRUE(studio.hasPendingProjectSave());
}

TEST_F(StudioEditTest, ANonFiniteNumberIsRefusedSoTheDraftStaysWritable) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    RecordingStudioStyle look = studio.style();
    look.padding = kNaN;
    studio.setStyle(look);
    EXPECT_TRUE(std::isfinite(studio.style().padding));
    studio.setVoiceVolume(kNaN);
    EXPECT_DOUBLE_EQ(studio.voiceVolume(), 1);
    studio.setVideoCropRect(UnitRect{0, 0, kNaN, 1});
    EXPECT_EQ(studio.videoCropRect(), (UnitRect{0, 0, 1, 1}));
    EXPECT_TRUE(encodeEditDocument(studio.makeEditDocument()));
}

TEST_F(StudioEditTest, PerClipLookSwitchesKeepTheClipsOwnCamera) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.setClipTimeline(RecordingClipTimeline{{RecordingClipSegment::make(0, 4), RecordingClipSegment::make(4, 10)}});
    const foundation::Uuid clip = studio.clipTimeline().segments[1].id;
    EXPECT_EQ(studio.look(clip), studio.style());
    studio.setCustomCamera(true, clip);
    studio.setCustomLook(true, clip);
    EXPECT_EQ(studio.look(clip), studio.style());
    studio.setCustomLook(false, clip);
    ASSERT_TRUE(studio.pieceLooks().contains(clip));
    EXPECT_FALSE(studio.pieceLooks().at(clip).hasOverrides());
    EXPECT_TRUE(studio.pieceLooks().at(clip).camera);
    ASSERT_TRUE(studio.storedPieceLooks());
    studio.setCustomCamera(false, clip);
    EXPECT_FALSE(studio.pieceLooks().contains(clip));
    EXPECT_FALSE(studio.storedPieceLooks());
    // A camera edit through setLook on a clip without its own camera is dropped.
    studio.setLook([](RecordingStudioStyle& look) { look.camera.size = 0.5; }, clip);
    EXPECT_FALSE(studio.pieceLooks().at(clip).camera);
}

TEST_F(StudioEditTest, TheLookTargetFollowsSelectionThenThePlayhead) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    EXPECT_FALSE(studio.lookTargetClipID());  // one clip: the base look only
    studio.setClipTimeline(RecordingClipTimeline{{RecordingClipSegment::make(0, 3), RecordingClipSegment::make(3, 6),
                                                  RecordingClipSegment::make(6, 10)}});
    studio.setSelectedClipID(std::nullopt);
    studio.seek(studio.duration());
    EXPECT_EQ(studio.lookTargetClipID(), studio.clipTimeline().segments[2].id);
    studio.selectClip(studio.clipTimeline().segments[0].id);
    EXPECT_EQ(studio.lookTargetClipID(), studio.clipTimeline().segments[0].id);
}

TEST_F(StudioEditTest, ABottomRightBubbleStaysBottomRightAcrossAspects) {
    RecordingStudioModel& studio = openLoaded(makeSession({.camera = true}));
    studio.setExportAspect(ExportAspectPreset::wide16x9);
    RecordingStudioStyle look = studio.style();
    look.camera.isVisible = true;
    look.camera.layout = RecordingCameraLayout::bubble;
    look.camera.center = studio.cameraCenter(RecordingStudioModel::CameraCorner::bottomRight, look.camera);
    studio.setStyle(look);
    const UnitPoint wide = studio.style().camera.center;
    studio.setExportAspect(ExportAspectPreset::vertical9x16);
    const UnitPoint tall = studio.style().camera.center;
    EXPECT_NE(tall, wide);
    EXPECT_EQ(studio.cameraCorner(studio.style().camera), RecordingStudioModel::CameraCorner::bottomRight);
    // A bubble 0.02 away from its corner stays where it is.
    look = studio.style();
    look.camera.center.x -= 0.02;
    studio.setStyle(look);
    studio.setExportAspect(ExportAspectPreset::square);
    EXPECT_EQ(studio.style().camera.center, look.camera.center);
}

TEST_F(StudioEditTest, PreviewReframingOnlyWhenAnotherShapeIsFilled) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    EXPECT_FALSE(studio.previewReframe());
    studio.setExportAspect(ExportAspectPreset::square);
    EXPECT_TRUE(studio.previewReframe());
    studio.setExportAspectMode(ExportAspectContentMode::fit);
    EXPECT_FALSE(studio.previewReframe());
    studio.setExportAspectMode(ExportAspectContentMode::fill);
    EXPECT_TRUE(studio.previewReframe());
}

TEST_F(StudioEditTest, TwoEffectRebuildsWithinAQuarterSecondRenderOnce) {
    const fs::path session = makeSession();
    recorder::PointerCaptureFile input;
    input.presses.push_back({.time = 2, .x = 0.5, .y = 0.5});
    writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
    RecordingStudioModel& studio = openLoaded(session);
    advance(0.3);  // the load's own render
    const int before = renderer.renders;
    RecordingSoundEffectsSettings effects = studio.soundEffects();
    effects.typing = true;
    studio.setSoundEffects(effects);
    clock.advance(0.1);
    effects.clickSound = RecordingClickSound::soft;
    studio.setSoundEffects(effects);
    advance(0.3);
    EXPECT_EQ(renderer.renders, before + 1);
    EXPECT_EQ(renderer.last.clickSound, RecordingClickSound::soft);
    ASSERT_TRUE(studio.soundEffectsFile());
    // Only the volume: the mix is rebuilt, nothing is rendered.
    const std::size_t mixes = screen->installedMixes().size();
    effects.volume = 0.3;
    studio.setSoundEffects(effects);
    advance(0.3);
    EXPECT_EQ(renderer.renders, before + 1);
    EXPECT_EQ(screen->installedMixes().size(), mixes + 1);
    // Zooms off with zoom sounds off: the events stay equal, nothing renders.
    studio.setZoomEnabled(false);
    advance(0.3);
    EXPECT_EQ(renderer.renders, before + 1);
}

TEST_F(StudioEditTest, AMinimalDocumentAppliesTheDefaults) {
    const fs::path session = makeSession();
    RecordingEditDocument document;
    document.style = StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle{});
    writeDocument(session / "edit.json", document);
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_EQ(studio.soundEffects(), RecordingSoundEffectsSettings{});  // clicks off
    EXPECT_FALSE(studio.exportSettings().frameRate);
    EXPECT_FALSE(studio.exportSettings().motionBlurEnabled);
    EXPECT_EQ(studio.exportSettings().resolution, VideoCompressionResolution::p1080);
    EXPECT_FALSE(studio.showsKeystrokes());
    EXPECT_EQ(studio.keystrokePlacement(), RecordingKeystrokePlacement::bottomCenter);
    EXPECT_TRUE(studio.showsSubtitles());
    EXPECT_EQ(studio.subtitleStyle(), SubtitleBarStyle{});
    EXPECT_EQ(studio.exportAspect(), ExportAspectPreset::original);
    EXPECT_EQ(studio.exportAspectMode(), ExportAspectContentMode::fill);
    EXPECT_EQ(studio.videoCropRect(), (UnitRect{0, 0, 1, 1}));
    EXPECT_EQ(studio.audioExportFormat(), RecordingAudioFormat::m4a);
    EXPECT_EQ(studio.audioMix(), (RecordingAudioMix{1, 1, 1, true}));
    EXPECT_TRUE(studio.annotations().empty());
    EXPECT_TRUE(studio.pieceLooks().empty());
    EXPECT_TRUE(studio.showsClickEffects());
}

// A new model plays click sounds; a document without "soundEffects" turns them off (above).
TEST_F(StudioEditTest, ClickSoundsAreOnInANewModel) {
    open(makeSession());
    EXPECT_TRUE(model->soundEffects().clicks);
}

TEST_F(StudioEditTest, DocumentValuesAreParsedAndClamped) {
    struct Case {
        const char* name;
        std::function<void(RecordingEditDocument&)> edit;
        std::function<void(const RecordingStudioModel&)> check;
    };
    const std::vector<Case> cases = {
        {"unknown aspect", [](auto& d) { d.exportAspect = "cinema"; },
         [](const auto& m) { EXPECT_EQ(m.exportAspect(), ExportAspectPreset::original); }},
        {"capitalised fit", [](auto& d) { d.exportAspectMode = "Fit"; },
         [](const auto& m) { EXPECT_EQ(m.exportAspectMode(), ExportAspectContentMode::fill); }},
        {"capitalised wav", [](auto& d) { d.audioExportFormat = "WAV"; },
         [](const auto& m) { EXPECT_EQ(m.audioExportFormat(), RecordingAudioFormat::m4a); }},
        {"flipped crop", [](auto& d) { d.videoCropRect = UnitRect{0.75, 0, -0.5, 1}; },
         [](const auto& m) { EXPECT_EQ(m.videoCropRect(), (UnitRect{0.25, 0, 0.5, 1})); }},
        {"crop outside", [](auto& d) { d.videoCropRect = UnitRect{2, 2, 1, 1}; },
         [](const auto& m) { EXPECT_EQ(m.videoCropRect(), (UnitRect{0, 0, 1, 1})); }},
        {"loud and negative", [](auto& d) { d.audioVolume = 3.5; d.voiceVolume = -1; },
         [](const auto& m) { EXPECT_DOUBLE_EQ(m.audioVolume(), 2); EXPECT_DOUBLE_EQ(m.voiceVolume(), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path session = makeSession({}, std::string("2025-03-05-14-07-") + std::to_string(10 + (&c - cases.data())));
        RecordingEditDocument document;
        document.style = StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle{});
        c.edit(document);
        writeDocument(session / "edit.json", document);
        c.check(openLoaded(session));
    }
}

TEST_F(StudioEditTest, TheBuiltDocumentLeavesDefaultsOut) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.setClipTimeline(RecordingClipTimeline{{RecordingClipSegment::make(2, 9)}});
    studio.setSystemVolume(0.5);
    RecordingEditDocument document = studio.makeEditDocument();
    EXPECT_EQ(document.formatVersion, 5);
    EXPECT_EQ(document.trimStart, 2);
    EXPECT_EQ(document.trimEnd, 9);
    EXPECT_FALSE(document.voiceVolume);
    EXPECT_EQ(document.systemVolume, 0.5);
    EXPECT_FALSE(document.enhancesVoice);
    studio.setVideoCropRect(UnitRect{0.0002, 0, 0.9995, 1});
    studio.setClipTimeline(RecordingClipTimeline{{RecordingClipSegment::make(2, 5), RecordingClipSegment::make(5, 9)}});
    document = studio.makeEditDocument();
    EXPECT_FALSE(document.trimStart);
    EXPECT_FALSE(document.videoCropRect);
    zoom::ZoomCue implicit;
    implicit.start = 1;
    implicit.end = 2;
    implicit.isImplicit = true;
    studio.setZoomCues({implicit});
    EXPECT_TRUE(studio.makeEditDocument().zoomCues.empty());
}

TEST_F(StudioEditTest, SelectionKeepsMusicAndItemsApart) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    const foundation::Uuid clip = studio.clipTimeline().segments[0].id;
    zoom::ZoomCue cue;
    cue.start = 1;
    cue.end = 3;
    studio.setZoomCues({cue});
    studio.selectZoom(cue.id);
    EXPECT_EQ(studio.selectedCueID(), cue.id);
    EXPECT_FALSE(studio.selectedClipID());
    studio.selectClip(foundation::Uuid::make());  // unknown: nothing changes
    EXPECT_EQ(studio.selectedCueID(), cue.id);
    studio.selectClip(clip);
    EXPECT_EQ(studio.selectedClipID(), clip);
    EXPECT_FALSE(studio.selectedCueID());
    studio.selectMusic();  // no music: nothing
    EXPECT_FALSE(studio.isMusicSelected());
    studio.selectAnnotation(std::nullopt);
    EXPECT_EQ(studio.selectedClipID(), clip);
}

TEST_F(StudioEditTest, AnExportRefusesAnOverlappingJobAndALateReportChangesNothing) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    ASSERT_TRUE(studio.canStartShare());
    const auto generation = studio.beginVideoExport({});
    ASSERT_TRUE(generation);
    EXPECT_FALSE(studio.beginVideoExport({}));
    EXPECT_FALSE(studio.canStartShare());
    studio.cancelExport();
    studio.updateExportProgress(*generation, 0.5);  // a late report of the cancelled run
    EXPECT_EQ(studio.exportState(), RecordingStudioExportState::idle());
    EXPECT_TRUE(studio.canStartShare());
}

TEST_F(StudioEditTest, TearDownKeepsAnEditMadeJustBeforeAndActsOnce) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    studio.setShowsKeystrokes(true);
    studio.resolveReframeFocus();
    ASSERT_TRUE(studio.reframeFocusResolved());
    clock.advance(0.1);
    studio.tearDown();
    const auto draft = recorder::RecordingSession(session).readRecord<RecordingEditDocument>("edit.draft.json");
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->showsKeystrokes, true);
    EXPECT_FALSE(studio.isLoaded());
    EXPECT_FALSE(studio.editUndoManager().canUndo());
    EXPECT_FALSE(screen->hasItem());
    EXPECT_FALSE(studio.hasWallpaperCacheLease());
    EXPECT_TRUE(studio.clipTimeline().segments.empty());
    EXPECT_FALSE(studio.reframeFocusResolved());  // the focus pointer is let go
    fs::remove(draftOf(session));
    advance(1);  // the pending debounce was cancelled
    studio.tearDown();
    EXPECT_FALSE(fs::exists(draftOf(session)));
}

TEST_F(StudioEditTest, TheRegistryFlushWritesAPendingDraft) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_TRUE(registry.hasLoadedModel(session));
    studio.setShowsSubtitles(false);
    registry.flushPendingDrafts();
    EXPECT_TRUE(fs::exists(draftOf(session)));
    EXPECT_FALSE(studio.hasPendingProjectSave());
}

}  // namespace
}  // namespace studio::testing

namespace studio::testing {
namespace {

class StudioLookMemoryTest : public StudioModelTest {};

TEST_F(StudioLookMemoryTest, TheTitleFollowsTheRenameAndFallsBackToTheDate) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = open(session);
    const std::string dateTitle = recorder::RecordingSession::displayTitle("2025-03-05-14-07-09");
    EXPECT_EQ(studio.title(), dateTitle);
    studio.rename("  Demo take \n");
    EXPECT_EQ(studio.title(), "Demo take");
    EXPECT_EQ(recorder::RecordingSession(session).projectMetadata().displayName, "Demo take");
    EXPECT_EQ(studio.nameRevision(), 1);
    studio.rename("\u00A0Demo\u2003take\u2003\u00A0");  // no-break and em spaces
    EXPECT_EQ(studio.title(), "Demo\u2003take");
    studio.rename("   ");
    EXPECT_EQ(studio.title(), dateTitle);
    studio.rename("\u00A0\u2003\n");
    EXPECT_EQ(studio.title(), dateTitle);
    EXPECT_EQ(recorder::RecordingSession(session).projectMetadata().displayName, std::nullopt);
    EXPECT_EQ(studio.screenMovieURL(), session / "screen.mov");
}

// A rename in the Library reloads the project list; an open Studio then shows the new name,
// and a reload that changes no name leaves the views alone.
TEST_F(StudioLookMemoryTest, TheTitleFollowsARenameMadeElsewhere) {
    const fs::path session = makeSession();
    recorder::RecordingProjectStore projects([](std::stop_token) {
        return std::vector<recorder::RecordingProjectSummary>{};
    });
    StudioModelServices made = services();
    made.projects = &projects;
    open(session, made);
    int titleNotices = 0;
    QObject::connect(model.get(), &RecordingStudioModel::propertyChanged, [&](StudioProperty property) {
        if (property == StudioProperty::nameRevision) ++titleNotices;
    });

    const recorder::RecordingProjectSummary listed{.session = recorder::RecordingSession(session)};
    projects.setProjects({listed});  // nothing renamed
    EXPECT_EQ(titleNotices, 0);

    recorder::RecordingSession(session).renameProject("Demo take");
    projects.setProjects({});
    EXPECT_EQ(titleNotices, 1);
    EXPECT_EQ(model->title(), "Demo take");

    model->rename("Final cut");  // its own rename tells once
    projects.setProjects({listed});
    EXPECT_EQ(titleNotices, 2);
}

TEST_F(StudioLookMemoryTest, TheCameraIsRememberedOnlyWhenShownInARecordingWithCamera) {
    const struct {
        const char* name;
        bool cameraVideo;
        bool visible;
        bool remembered;
    } cases[] = {{"visible with camera", true, true, true},
                 {"hidden", true, false, false},
                 {"no camera video", false, true, false}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().remove(RememberedStudioLooks::cameraKey);
        RecordingStudioModel& studio =
            openLoaded(makeSession({.camera = c.cameraVideo}, "2025-03-05-14-08-1" + std::to_string(index++)));
        RecordingStudioStyle look = studio.style();
        look.camera.isVisible = c.visible;
        studio.setStyle(look);
        defaults().remove(RememberedStudioLooks::cameraKey);
        look.camera.size = 0.5;
        studio.setStyle(look);
        EXPECT_EQ(defaults().hasStoredValue(RememberedStudioLooks::cameraKey), c.remembered);
    }
}

TEST_F(StudioLookMemoryTest, SmoothingChangesRebuildThePointerOnlyForASynthesizedPointer) {
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = true;
    const fs::path session = makeSession({.manifest = manifest});
    recorder::PointerCaptureFile pointer;
    for (int k = 0; k < 30; ++k) pointer.travel.push_back({k / 10.0, 0.2 + k / 100.0, 0.5});
    writeFile(session / "input.json", recorder::RecordingSession::encode(pointer).value());
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_GT(studio.pointerTimeline().frameCount(), 0u);
    int pointerNotices = 0;
    QObject::connect(&studio, &RecordingStudioModel::propertyChanged, [&](StudioProperty p) {
        if (p == StudioProperty::pointerTimeline) ++pointerNotices;
    });
    RecordingStudioStyle look = studio.style();
    look.cursorScale = 2;  // not a pointer-path setting
    studio.setStyle(look);
    EXPECT_EQ(pointerNotices, 0);
    look.cursorSmoothing = CursorSmoothing::off;
    studio.setStyle(look);
    EXPECT_EQ(pointerNotices, 1);
    EXPECT_FALSE(studio.reframeFocusResolved());
}

TEST_F(StudioLookMemoryTest, TheDefaultLookKeepsAVisibleBubbleForRecordingsWithCamera) {
    RecordingStudioStylePresetStore presets(defaults(), {}, std::nullopt);
    const fs::path session = makeSession();
    auto made = services();
    made.presets = &presets;
    auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
    screenPlayer->setFileDuration(session / "screen.mov", 10);
    model = std::make_unique<RecordingStudioModel>(session, made, std::move(screenPlayer),
                                                   std::make_unique<platform::FakeMoviePlayer>());
    model->load();
    settle();
    ASSERT_TRUE(model->isLoaded());
    EXPECT_FALSE(model->isDefaultLook());
    EXPECT_FALSE(model->canUseDefaultLook());
    EXPECT_FALSE(model->style().camera.isVisible);  // no camera video
    ASSERT_TRUE(model->makeCurrentLookDefault());
    EXPECT_TRUE(presets.styleForNewRecording()->style.cameraIsVisible);
    EXPECT_TRUE(model->isDefaultLook());
    EXPECT_TRUE(model->appliedStylePresetID());
    RecordingStudioStyle look = model->style();
    look.padding = 0.2;
    model->setStyle(look);
    EXPECT_TRUE(model->canUseDefaultLook());
    model->useDefaultLook();
    EXPECT_FALSE(model->style().camera.isVisible);
    EXPECT_TRUE(model->isDefaultLook());
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Change Look");
}

TEST_F(StudioLookMemoryTest, AZoomDragIsOneUndoStepAndAnUnchangedDragNone) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    zoom::ZoomCue cue;
    cue.start = 1;
    cue.end = 3;
    studio.setZoomCues({cue});
    const int revision = studio.undoRevision();
    studio.setZoomEditSnapshot(studio.zoomCues());
    studio.commitZoomEdit("Move Zoom");  // nothing moved
    EXPECT_EQ(studio.undoRevision(), revision);
    EXPECT_FALSE(studio.zoomEditSnapshot());
    studio.setZoomEditSnapshot(studio.zoomCues());
    for (double start : {1.5, 2.0, 2.5}) {
        zoom::ZoomCue moved = cue;
        moved.start = start;
        moved.end = start + 2;
        studio.setZoomCues({moved});
    }
    studio.commitZoomEdit("Move Zoom");
    EXPECT_EQ(studio.undoRevision(), revision + 1);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Move Zoom");
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.zoomCues()[0].start, 1);
    studio.redo();
    EXPECT_DOUBLE_EQ(studio.zoomCues()[0].start, 2.5);
}

TEST_F(StudioLookMemoryTest, ZoomsAndClipsWithNonFiniteNumbersAreRefused) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    zoom::ZoomCue cue;
    cue.start = std::numeric_limits<double>::quiet_NaN();
    studio.setZoomCues({cue});
    EXPECT_TRUE(studio.zoomCues().empty());
    studio.setClipTimeline(RecordingClipTimeline{{RecordingClipSegment::make(0, std::numeric_limits<double>::infinity())}});
    EXPECT_DOUBLE_EQ(studio.duration(), 10);
}

}  // namespace
}  // namespace studio::testing
