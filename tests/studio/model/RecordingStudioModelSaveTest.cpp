// Saving the edit, putting the saved edit back and deleting the recording, on fakes and fixture
// session folders.

#include <gtest/gtest.h>

#include <cerrno>

#include "StudioModelHarness.h"
#include "foundation/AtomicFile.h"

namespace studio::testing {
namespace {

class StudioSaveTest : public StudioModelTest {
protected:
    StudioModelServices services() {
        StudioModelServices made = StudioModelTest::services();
        made.showFailureAlert = [this](const std::string& title, const std::string& detail,
                                       const std::string& error) {
            alerts.push_back(title + "|" + detail + "|" + error);
        };
        made.dismissCardsInFolder = [this](const fs::path& folder) {
            calls.push_back("cards " + folder.string());
        };
        made.removeHistoryItems = [this](const fs::path& folder) {
            calls.push_back("history " + folder.string());
        };
        return made;
    }
    RecordingStudioModel& openLoaded(const fs::path& url) {
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        auto cameraPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        screen->setFileDuration(url / "screen.mov", 10);
        model = std::make_unique<RecordingStudioModel>(url, services(), std::move(screenPlayer),
                                                       std::move(cameraPlayer));
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        return *model;
    }
    // A sound file of the session that the probe knows as audio.
    void addSound(const fs::path& file, double seconds = 20) {
        writeFile(file, "sound");
        probe.setFacts(file, platform::FakeMovieAssetProbe::movie(file, seconds, 0, 0, {2}));
    }
    static RecordingMusicSettings musicNamed(const std::string& name, double volume) {
        return RecordingMusicSettings{.fileName = name, .displayName = "Song", .volume = volume};
    }

    std::vector<std::string> alerts;  // "title|detail|error"
    std::vector<std::string> calls;
};

TEST_F(StudioSaveTest, SaveWritesTheEditDropsTheDraftAndFlashesSaved) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_TRUE(studio.hasNoSavedEdit());
    studio.setShowsKeystrokes(true);
    advance(0.3);
    ASSERT_TRUE(fs::exists(session / "edit.draft.json"));

    ASSERT_TRUE(studio.save());
    EXPECT_FALSE(studio.hasNoSavedEdit());
    EXPECT_FALSE(fs::exists(session / "edit.draft.json"));
    EXPECT_FALSE(studio.hasUnsavedChanges());
    EXPECT_EQ(studio.lastSavedDocument(), studio.makeEditDocument());
    // The session coding: the same bytes as the document's encoding, keys sorted.
    EXPECT_EQ(readFile(session / "edit.json"),
              encodeEditDocument(studio.makeEditDocument()).value());
    const std::string saved = readFile(session / "edit.json");
    EXPECT_LT(saved.find("\"audioVolume\""), saved.find("\"zoomEnabled\""));
    // The plain caption preset is left out; any other is named.
    EXPECT_EQ(saved.find("\"subtitlePreset\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"keystrokePlacement\":\"bottomCenter\""), std::string::npos) << saved;
    SubtitleBarStyle karaoke = studio.subtitleStyle();
    karaoke.preset = SubtitlePreset::karaoke;
    studio.setSubtitleStyle(karaoke);
    EXPECT_EQ(studio.makeEditDocument().subtitlePreset, "karaoke");
    const auto project = recorder::RecordingSession(session).projectMetadata();
    EXPECT_EQ(project.version, 1);
    ASSERT_TRUE(project.savedAt);
    EXPECT_NEAR(project.savedAt->secondsSinceReferenceDate(),
                clock.now().secondsSinceReferenceDate(), 1.0);
    EXPECT_TRUE(alerts.empty());

    // The flash ends 1.4 s after the save that raised it; a second save 1 s in doesn't move that.
    EXPECT_TRUE(studio.saveFlash());
    advance(1.0);
    studio.setShowsKeystrokes(false);
    ASSERT_TRUE(studio.save());
    advance(0.39);
    EXPECT_TRUE(studio.saveFlash());
    advance(0.02);
    EXPECT_FALSE(studio.saveFlash());
    // A pending draft write can't land after the save.
    studio.setShowsKeystrokes(true);
    ASSERT_TRUE(studio.save());
    advance(0.5);
    EXPECT_FALSE(fs::exists(session / "edit.draft.json"));
}

TEST_F(StudioSaveTest, ASaveBeforeLoadingDoesNothing) {
    const fs::path session = makeSession();
    open(session);
    EXPECT_FALSE(model->save());
    EXPECT_FALSE(fs::exists(session / "edit.json"));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(model->saveFlash());
}

TEST_F(StudioSaveTest, AFailedWriteKeepsTheDraftAndSaysSo) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    studio.setShowsKeystrokes(true);
    advance(0.3);
    const std::string draft = readFile(session / "edit.draft.json");
    ASSERT_FALSE(draft.empty());

    foundation::failWritesForTesting(std::pair{foundation::WriteStep::create, ENOSPC});
    EXPECT_FALSE(studio.save());
    foundation::failWritesForTesting(std::nullopt);
    EXPECT_EQ(readFile(session / "edit.draft.json"), draft);
    EXPECT_FALSE(fs::exists(session / "edit.json"));
    EXPECT_TRUE(studio.hasUnsavedChanges());
    EXPECT_FALSE(studio.lastSavedDocument());
    EXPECT_FALSE(studio.saveFlash());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].starts_with(
        "Couldn't save your changes|Studio stays open, so nothing is lost. Try saving again.|"))
        << alerts[0];
    EXPECT_GT(
        alerts[0].size(),
        std::string(
            "Couldn't save your changes|Studio stays open, so nothing is lost. Try saving again.|")
            .size());
    EXPECT_TRUE(studio.save());  // the next try writes
}

// A save into a folder that went (moved or deleted outside the program) can never work: it says
// why instead of asking for another try, and neither it, the draft nor the tear-down makes a
// folder there again.
TEST_F(StudioSaveTest, ASaveIntoAFolderThatWentSaysItIsGone) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    studio.setShowsKeystrokes(true);
    fs::remove_all(session);
    EXPECT_FALSE(studio.save());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].starts_with("Couldn't save your changes|" +
                                      std::string(RecordingStudioModel::kSessionFolderGoneSaveDetail) + "|"))
        << alerts[0];
    EXPECT_TRUE(studio.isSessionFolderGone());
    EXPECT_FALSE(studio.canRename());
    studio.setShowsKeystrokes(false);
    advance(0.5);
    studio.tearDown();
    EXPECT_FALSE(fs::exists(session));
}

TEST_F(StudioSaveTest, SaveRemovesSoundCopiesNoEditNames) {
    const fs::path session = makeSession();
    RecordingEditDocument draft;
    draft.backgroundMusic = musicNamed("music-now.m4a", 0.3);
    writeDocument(session / "edit.draft.json", draft);
    RecordingEditDocument saved;
    saved.backgroundMusic = musicNamed("music-before.m4a", 0.3);
    saved.replacementAudioFileName = "audio-replacement-before.m4a";
    writeDocument(session / "edit.json", saved);
    for (const char* name :
         {"music-now.m4a", "music-before.m4a", "music-older.m4a", "music.dotted.m4a",
          "Music-capital.m4a", "audio-replacement-before.m4a", "audio-replacement.old.wav",
          "notes.txt"}) {
        addSound(session / name);
    }
    RecordingStudioModel& studio = openLoaded(session);
    ASSERT_TRUE(studio.music());

    // Before a save the saved edit's copies stay, so discarding can still load them.
    studio.removeOrphanedMusicFiles(session);
    EXPECT_TRUE(fs::exists(session / "music-before.m4a"));
    EXPECT_FALSE(fs::exists(session / "music-older.m4a"));

    ASSERT_TRUE(studio.save());
    for (const char* kept : {"music-now.m4a", "Music-capital.m4a", "notes.txt", "screen.mov"}) {
        EXPECT_TRUE(fs::exists(session / kept)) << kept;
    }
    for (const char* gone : {"music-before.m4a", "music.dotted.m4a", "audio-replacement-before.m4a",
                             "audio-replacement.old.wav"}) {
        EXPECT_FALSE(fs::exists(session / gone)) << gone;
    }
}

TEST_F(StudioSaveTest, SaveKeepsACurrentExportAndRemovesAStaleOne) {
    const fs::path session = makeSession();
    const recorder::RecordingSession files(session);
    RecordingStudioModel& studio = openLoaded(session);
    const fs::path movie = files.exportURL(VideoExportContainer::mp4);

    writeFile(movie, "movie");
    files.writeRenderStamp(studio.makeEditDocument());
    ASSERT_TRUE(studio.save());
    EXPECT_TRUE(fs::exists(movie));
    EXPECT_TRUE(fs::exists(session / "render.json"));

    studio.setShowsKeystrokes(!studio.showsKeystrokes());
    ASSERT_TRUE(studio.save());
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_FALSE(fs::exists(session / "render.json"));
}

TEST_F(StudioSaveTest, DiscardingANeverSavedEditRestoresTheOpenedStateAndEmptiesUndo) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    const RecordingEditDocument opened = studio.makeEditDocument();
    studio.splitClip(4);
    studio.setShowsKeystrokes(true);
    advance(0.3);
    ASSERT_TRUE(studio.editUndoManager().canUndo());
    ASSERT_EQ(studio.clipTimeline().segments.size(), 2u);

    bool done = false;
    studio.discardChanges([&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(studio.makeEditDocument(), opened);
    EXPECT_EQ(studio.clipTimeline().segments.size(), 1u);
    EXPECT_FALSE(studio.hasUnsavedChanges());
    EXPECT_FALSE(studio.isApplyingDocument());
    EXPECT_FALSE(studio.editUndoManager().canUndo());
    EXPECT_FALSE(fs::exists(session / "edit.draft.json"));
    EXPECT_FALSE(fs::exists(session / "edit.json"));
}

TEST_F(StudioSaveTest, DiscardingRestoresALegacyTrimOfTheSavedEdit) {
    const fs::path session = makeSession();
    RecordingEditDocument saved;
    saved.trimStart = 2;
    saved.trimEnd = 10;
    writeDocument(session / "edit.json", saved);
    RecordingEditDocument draft;
    draft.showsKeystrokes = true;
    writeDocument(session / "edit.draft.json", draft);
    RecordingStudioModel& studio = openLoaded(session);
    ASSERT_DOUBLE_EQ(studio.duration(), 10);

    studio.discardChanges();
    settle();
    ASSERT_EQ(studio.clipTimeline().segments.size(), 1u);
    EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[0].sourceStart, 2);
    EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[0].sourceEnd, 10);
    EXPECT_DOUBLE_EQ(studio.duration(), 8);
    EXPECT_EQ(studio.selectedClipID(), studio.clipTimeline().segments[0].id);
    EXPECT_FALSE(studio.editUndoManager().canUndo());
    EXPECT_TRUE(fs::exists(session / "edit.json"));
}

TEST_F(StudioSaveTest, DiscardingPutsBackTheSoundOfTheSavedEdit) {
    const fs::path session = makeSession();
    addSound(session / "music-song.m4a");
    addSound(session / "audio-replacement-new.m4a");
    addSound(session / "elsewhere.m4a");
    RecordingEditDocument draft;
    draft.backgroundMusic = musicNamed("music-song.m4a", 0.8);
    draft.replacementAudioFileName = "audio-replacement-new.m4a";
    writeDocument(session / "edit.draft.json", draft);
    RecordingEditDocument saved;
    saved.backgroundMusic = musicNamed("music-song.m4a", 0.3);
    writeDocument(session / "edit.json", saved);
    RecordingStudioModel& studio = openLoaded(session);
    ASSERT_TRUE(studio.replacementAudio());
    ASSERT_TRUE(studio.music());
    const platform::MovieAssetFacts loadedFacts = studio.music()->facts;

    studio.discardChanges();
    settle();
    // The same music file stays loaded with the saved settings; the later soundtrack goes.
    ASSERT_TRUE(studio.music());
    EXPECT_EQ(studio.music()->url, session / "music-song.m4a");
    EXPECT_DOUBLE_EQ(studio.music()->settings.volume, 0.3);
    EXPECT_EQ(studio.music()->facts, loadedFacts);
    EXPECT_FALSE(studio.replacementAudio());

    // A saved edit naming a file by a path, not a plain name, loads nothing; the model then
    // differs from it, so a draft keeps the edit unsaved.
    model.reset();
    saved.backgroundMusic = musicNamed("../" + session.filename().string() + "/elsewhere.m4a", 0.3);
    writeDocument(session / "edit.json", saved);
    writeDocument(session / "edit.draft.json", draft);
    openLoaded(session);
    model->discardChanges();
    settle();
    EXPECT_FALSE(model->music());
    EXPECT_TRUE(model->hasUnsavedChanges());
    EXPECT_TRUE(fs::exists(session / "edit.draft.json"));
}

TEST_F(StudioSaveTest, DeletingRemovesTheFolderItsCardsAndHistoryRows) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openLoaded(session);
    studio.setShowsKeystrokes(true);
    studio.deleteRecording();
    EXPECT_TRUE(studio.isTornDown());
    EXPECT_FALSE(fs::exists(session));
    EXPECT_EQ(calls, (std::vector<std::string>{"cards " + session.string(),
                                               "history " + session.string()}));
    advance(0.5);  // the pending draft write doesn't bring the folder back
    EXPECT_FALSE(fs::exists(session));
}

}  // namespace
}  // namespace studio::testing
