// The sound that joins a recording: soundtrack and music imports with their copies in the
// session folder, the music block and sound panel edits with their debounced rebuilds, and the
// sound-effects track. On fakes, and once with FFmpeg converting a real WAV file.

#include <gtest/gtest.h>

#include "foundation/Log.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <regex>

#include <QObject>

#include "StudioModelHarness.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegAudioTranscoder.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"

namespace studio::testing {
namespace {

// The screen movie and rendered effects come from the fake probe; any other file is read for
// what it says it is: "audio <seconds>" a sound file, "outside <seconds>" one that reads only
// outside a session folder, anything else a file without sound. With `real`, other files are
// probed by FFmpeg instead.
class SoundFileProbe final : public platform::MovieAssetProbe {
public:
    SoundFileProbe(const platform::FakeMovieAssetProbe& movies, const platform::MovieAssetProbe* real = nullptr)
        : m_movies(movies), m_real(real) {}

    std::expected<platform::MovieAssetFacts, platform::MovieError> probeAsset(const fs::path& file) const override {
        if (auto known = m_movies.probeAsset(file)) return known;
        if (m_real) return m_real->probeAsset(file);
        std::ifstream in(file);
        if (!in) return std::unexpected(platform::MovieError::NotFound);
        std::string kind;
        double seconds = 0;
        in >> kind >> seconds;
        const bool inSession = file.parent_path().extension() == ".zephyrsnaprec";
        if (kind == "audio" || (kind == "outside" && !inSession)) {
            return platform::FakeMovieAssetProbe::movie(file, seconds, 0, 0, {2});
        }
        if (kind == "outside") return std::unexpected(platform::MovieError::Unreadable);
        return platform::FakeMovieAssetProbe::movie(file, 5, 640, 360, {});
    }

private:
    const platform::FakeMovieAssetProbe& m_movies;
    const platform::MovieAssetProbe* m_real;
};

class StudioSoundTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        useProbe(m_soundProbe);
        transcoder.onWritten = [this](const fs::path& file) { writeFile(file, convertedContent); };
    }

    RecordingStudioModel& openCounting(const fs::path& url) {
        RecordingStudioModel& studio = openLoaded(url);
        rebuilds = 0;
        QObject::connect(&studio, &RecordingStudioModel::propertyChanged, [this](StudioProperty property) {
            if (property == StudioProperty::endObserver) ++rebuilds;
        });
        return studio;
    }

    fs::path pick(const std::string& name, const std::string& content) {
        const fs::path file = root() / "picked" / name;
        writeFile(file, content);
        return file;
    }

    static std::vector<std::string> filesStartingWith(const fs::path& folder, const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) names.push_back(name);
        }
        std::ranges::sort(names);
        return names;
    }

    // Imports music made of `content` and lets the rebuild and the draft save happen.
    void addMusic(RecordingStudioModel& studio, const std::string& name = "song.wav") {
        studio.importMusic(pick(name, "audio 30"));
        settle();
        ASSERT_TRUE(studio.music()) << studio.musicError().value_or("");
        advance(1);
        rebuilds = 0;
    }

    std::string convertedContent = "audio 30";  // what the fake conversion writes
    int rebuilds = 0;

private:
    SoundFileProbe m_soundProbe{probe};
};

const std::regex kCopyName{R"(audio-replacement-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}(\..+))"};

TEST_F(StudioSoundTest, ASoundtrackIsCopiedByteForByteUnderAFreshNameWithItsExtension) {
    struct Case {
        std::string picked;
        std::string extension;
    };
    const Case cases[] = {{"voice.wav", ".wav"}, {"voice", ".m4a"}, {"take.two.mp3", ".mp3"}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        const fs::path session = makeSession({}, "2025-03-05-14-07-0" + std::to_string(index++));
        RecordingStudioModel& studio = openCounting(session);
        const fs::path picked = pick(c.picked, "audio 10 " + c.picked);
        studio.importReplacementAudio(picked);
        settle();
        ASSERT_TRUE(studio.replacementAudio()) << studio.replacementAudioError().value_or("");
        const fs::path copy = studio.replacementAudio()->url;
        EXPECT_EQ(copy.parent_path(), session);
        std::smatch match;
        const std::string name = copy.filename().string();
        ASSERT_TRUE(std::regex_match(name, match, kCopyName)) << name;
        EXPECT_EQ(match[1], c.extension);
        EXPECT_EQ(readFile(copy), readFile(picked));
        EXPECT_EQ(studio.replacementAudio()->displayName, c.picked);
        EXPECT_EQ(rebuilds, 1);
        EXPECT_TRUE(studio.hasUnsavedChanges());
        advance(1);
        EXPECT_EQ(studio.makeEditDocument().replacementAudioFileName, name);
    }
}

TEST_F(StudioSoundTest, ASoundtrackThatCantBeUsedLeavesTheOneInUseAndNoCopy) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openCounting(session);
    studio.importReplacementAudio(pick("first.wav", "audio 10"));
    settle();
    ASSERT_TRUE(studio.replacementAudio());
    const RecordingReplacementAudio inUse = *studio.replacementAudio();
    struct Case {
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"video 5", "That file has no audio track."},
        {"", "That file has no audio track."},
        // Reads where it was picked, but its copy doesn't: the copy goes again.
        {"outside 10", "Could not import that file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        rebuilds = 0;
        studio.importReplacementAudio(pick("second.wav", c.content));
        EXPECT_FALSE(studio.replacementAudioError());
        settle();
        EXPECT_EQ(studio.replacementAudioError(), c.message);
        EXPECT_EQ(studio.replacementAudio(), inUse);
        EXPECT_EQ(filesStartingWith(session, "audio-replacement-"), std::vector{inUse.url.filename().string()});
        EXPECT_EQ(rebuilds, 0);
    }
    // The next import clears the message.
    studio.importReplacementAudio(pick("third.wav", "audio 10"));
    EXPECT_FALSE(studio.replacementAudioError());
}

TEST_F(StudioSoundTest, TheLengthWarningStartsAboveAQuarterSecondEitherWay) {
    const fs::path session = makeSession({.seconds = 10});
    RecordingStudioModel& studio = openCounting(session);
    EXPECT_FALSE(studio.soundtrackLengthMismatch());
    struct Case {
        double seconds;
        std::optional<double> mismatch;
    };
    const Case cases[] = {{10.25, std::nullopt}, {10.26, 0.26}, {9.75, std::nullopt}, {9.74, -0.26}, {10, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        std::ostringstream content;
        content << "audio " << c.seconds;
        studio.importReplacementAudio(pick("track.m4a", content.str()));
        settle();
        ASSERT_TRUE(studio.replacementAudio());
        ASSERT_EQ(studio.soundtrackLengthMismatch().has_value(), c.mismatch.has_value());
        if (c.mismatch) { EXPECT_NEAR(*studio.soundtrackLengthMismatch(), *c.mismatch, 1e-9); }
    }
    // Each import took the place of the one before; only the copy in use is left.
    EXPECT_EQ(filesStartingWith(session, "audio-replacement-").size(), 1u);
}

TEST_F(StudioSoundTest, RemovingTheSoundtrackKeepsTheCopyOnlyWhileTheSavedEditNamesIt) {
    const fs::path session = makeSession();
    writeFile(session / "audio-replacement-SAVED.wav", "audio 10");
    RecordingEditDocument saved;
    saved.replacementAudioFileName = "audio-replacement-SAVED.wav";
    saved.replacementAudioDisplayName = "narration.wav";
    writeDocument(session / "edit.json", saved);
    RecordingStudioModel& studio = openCounting(session);
    ASSERT_TRUE(studio.replacementAudio());
    EXPECT_EQ(studio.replacementAudio()->displayName, "narration.wav");

    studio.removeReplacementAudio();
    EXPECT_FALSE(studio.replacementAudio());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(fs::exists(session / "audio-replacement-SAVED.wav"));

    // A new soundtrack, removed before any save: its copy goes, the saved one stays.
    studio.importReplacementAudio(pick("new.wav", "audio 10"));
    settle();
    ASSERT_TRUE(studio.replacementAudio());
    const fs::path copy = studio.replacementAudio()->url;
    EXPECT_TRUE(fs::exists(session / "audio-replacement-SAVED.wav"));
    studio.removeReplacementAudio();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(session / "audio-replacement-SAVED.wav"));
}

TEST_F(StudioSoundTest, ImportedMusicIsConvertedWithFreshSettingsAndTheStoredExportGoes) {
    const fs::path session = makeSession();
    const recorder::RecordingSession folder(session);
    RecordingStudioModel& studio = openCounting(session);
    addMusic(studio, "first.wav");
    const fs::path firstCopy = studio.music()->url;
    studio.setMusicSetting(&RecordingMusicSettings::volume, 0.9);
    studio.setMusicSetting(&RecordingMusicSettings::fades, false);
    studio.moveMusicBlock(4, 10, true);
    writeFile(folder.exportURL(VideoExportContainer::mp4), "movie");
    writeFile(session / "render.json", "{}");
    rebuilds = 0;

    const fs::path picked = pick("Song Two.wav", "audio 30");
    studio.importMusic(picked);
    settle();
    ASSERT_TRUE(studio.music()) << studio.musicError().value_or("");
    const RecordingBackgroundMusic& music = *studio.music();
    const std::string name = music.url.filename().string();
    EXPECT_EQ(music.url.parent_path(), session);
    EXPECT_TRUE(name.starts_with("music-") && name.ends_with(".m4a")) << name;
    const RecordingMusicSettings expected{.fileName = name,
                                          .displayName = "Song Two.wav",
                                          .songStart = 0,
                                          .volume = 0.3,
                                          .ducksUnderVoice = true,
                                          .fades = true};
    EXPECT_EQ(music.settings, expected);
    EXPECT_EQ(transcoder.calls().back().source, picked);
    EXPECT_EQ(transcoder.calls().back().destination, music.url);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(fs::exists(folder.exportURL(VideoExportContainer::mp4)));
    EXPECT_FALSE(fs::exists(session / "render.json"));
    // The first music's copy was named by no edit any more.
    EXPECT_FALSE(fs::exists(firstCopy));
    EXPECT_EQ(filesStartingWith(session, "music-"), std::vector{name});
}

// The first may or may not have been converted by then; either way only the second is heard.
TEST_F(StudioSoundTest, OfTwoQuickMusicImportsTheSecondWins) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openCounting(session);
    studio.importMusic(pick("a.wav", "audio 30"));
    studio.importMusic(pick("b.wav", "audio 30"));
    settle();
    ASSERT_TRUE(studio.music());
    EXPECT_EQ(studio.music()->settings.displayName, "b.wav");
    EXPECT_EQ(filesStartingWith(session, "music-"), std::vector{studio.music()->url.filename().string()});
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(StudioSoundTest, AMusicImportThatFailsSaysWhyAndKeepsNoCopy) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openCounting(session);
    struct Case {
        std::string name;
        std::string content;
        std::optional<platform::AudioTranscodeError> conversion;
        std::string converted;
        std::string message;
        bool converts;
    };
    const Case cases[] = {
        {"no sound", "video 5", std::nullopt, "audio 30", "That file has no audio track.", false},
        {"zero length", "audio 0", std::nullopt, "audio 30", "That file has no audio track.", false},
        {"disk full", "audio 30", platform::AudioTranscodeError::DiskFull, "audio 30",
         "Could not add that file: The disk is full.", true},
        {"unreadable copy", "audio 30", std::nullopt, "broken", "Could not import that file.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transcoder.failWith(c.conversion);
        convertedContent = c.converted;
        const std::size_t before = transcoder.calls().size();
        studio.importMusic(pick("song.wav", c.content));
        settle();
        EXPECT_EQ(studio.musicError(), c.message);
        EXPECT_FALSE(studio.music());
        EXPECT_EQ(transcoder.calls().size(), before + (c.converts ? 1 : 0));
        EXPECT_TRUE(filesStartingWith(session, "music-").empty());
        EXPECT_EQ(rebuilds, 0);
    }
}

TEST_F(StudioSoundTest, WithoutASessionFolderBothImportsUseThePickedFileInPlace) {
    const fs::path movie = root() / "movies" / "clip.mov";
    writeFile(movie, "movie");
    probe.setFacts(movie, platform::FakeMovieAssetProbe::movie(movie, 10, 1280, 720, {2}));
    RecordingStudioModel& studio = openCounting(movie);
    ASSERT_FALSE(studio.session());
    const fs::path soundtrack = pick("voice", "audio 10");
    const fs::path song = pick("song.wav", "audio 30");
    studio.importReplacementAudio(soundtrack);
    studio.importMusic(song);
    settle();
    ASSERT_TRUE(studio.replacementAudio());
    ASSERT_TRUE(studio.music());
    EXPECT_EQ(studio.replacementAudio()->url, soundtrack);
    EXPECT_EQ(studio.music()->url, song);
    EXPECT_EQ(studio.music()->settings.fileName, "song.wav");
    EXPECT_TRUE(transcoder.calls().empty());
    std::vector<std::string> besideTheMovie;
    for (const auto& entry : fs::directory_iterator(movie.parent_path())) {
        besideTheMovie.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(besideTheMovie, std::vector<std::string>{"clip.mov"});
    EXPECT_EQ(std::distance(fs::directory_iterator(soundtrack.parent_path()), fs::directory_iterator()), 2);
}

TEST_F(StudioSoundTest, ALeadingTrimMovesTheBlockAndTheSongTogether) {
    RecordingStudioModel& studio = openCounting(makeSession());
    addMusic(studio);
    studio.moveMusicBlock(3, 6, true);
    EXPECT_EQ(studio.music()->settings.videoStart, 3.0);
    EXPECT_EQ(studio.music()->settings.videoEnd, 9.0);
    const double songStart = studio.music()->settings.songStart;
    studio.trimMusicStart(5, 9, songStart, 2);
    EXPECT_EQ(studio.music()->settings.videoStart, 5.0);
    EXPECT_DOUBLE_EQ(studio.music()->settings.songStart, songStart + 2);
    EXPECT_EQ(studio.music()->settings.videoEnd, 9.0);
}

TEST_F(StudioSoundTest, ADragEvery16MillisecondsRebuildsOnceAFifteenthAfterTheLastChange) {
    RecordingStudioModel& studio = openCounting(makeSession());
    addMusic(studio);
    for (int step = 0; step < 125; ++step) {  // two seconds of drag
        studio.moveMusicBlock(1 + step * 0.01, 4, false);
        EXPECT_TRUE(studio.hasPendingProjectSave());
        advance(0.016);
    }
    EXPECT_EQ(rebuilds, 0);
    EXPECT_DOUBLE_EQ(*studio.music()->settings.videoStart, 1 + 124 * 0.01);
    advance(0.15 - 0.016 - 0.002);
    EXPECT_EQ(rebuilds, 0);
    advance(0.004);
    EXPECT_EQ(rebuilds, 1);
    advance(1);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(StudioSoundTest, LevelEditsChangeTheMixAndTimingEditsRebuild) {
    RecordingStudioModel& studio = openCounting(makeSession());
    addMusic(studio);
    const std::size_t mixes = screen->installedMixes().size();
    studio.setMusicSetting(&RecordingMusicSettings::volume, 0.8);
    studio.setMusicSetting(&RecordingMusicSettings::fades, false);
    advance(1);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_DOUBLE_EQ(studio.music()->settings.volume, 0.8);
    EXPECT_FALSE(studio.music()->settings.fades);
    EXPECT_GT(screen->installedMixes().size(), mixes);

    studio.setMusicSetting(&RecordingMusicSettings::songStart, 4);
    EXPECT_EQ(rebuilds, 0);
    advance(0.2);
    EXPECT_EQ(rebuilds, 1);

    // A value that is not a number never reaches the settings.
    studio.setMusicSetting(&RecordingMusicSettings::volume, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(studio.music()->settings.volume, 0.8);
}

TEST_F(StudioSoundTest, AnEditThatChangesNothingSchedulesNothing) {
    RecordingStudioModel& studio = openCounting(makeSession());
    addMusic(studio);
    int musicWrites = 0;
    QObject::connect(&studio, &RecordingStudioModel::propertyChanged, [&](StudioProperty property) {
        if (property == StudioProperty::music) ++musicWrites;
    });
    studio.playMusicOverWholeVideo();  // it already plays over the whole video
    studio.setMusicSetting(&RecordingMusicSettings::volume, 0.3);
    EXPECT_EQ(musicWrites, 0);
    EXPECT_FALSE(studio.hasPendingProjectSave());

    // An absent start made explicit is a move, even at 0; the same explicit start again is not.
    studio.moveMusicBlock(0, 10, false);
    EXPECT_EQ(musicWrites, 1);
    advance(1);
    studio.moveMusicBlock(0, 10, false);
    EXPECT_EQ(musicWrites, 1);
    EXPECT_FALSE(studio.hasPendingProjectSave());
    EXPECT_EQ(rebuilds, 1);

    studio.setMusicVideoEnd(7);
    studio.playMusicOverWholeVideo();
    EXPECT_FALSE(studio.music()->settings.videoStart);
    EXPECT_FALSE(studio.music()->settings.videoEnd);
}

TEST_F(StudioSoundTest, RemovingTheMusicRebuildsAtOnceAndStopsAnImport) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openCounting(session);
    addMusic(studio);
    studio.importMusic(pick("late.wav", "audio 30"));
    studio.removeMusic();
    EXPECT_FALSE(studio.music());
    EXPECT_EQ(rebuilds, 1);
    settle();
    EXPECT_FALSE(studio.music());
    EXPECT_FALSE(studio.musicError());
    EXPECT_EQ(rebuilds, 1);
}

// Removing the music is one step: undo brings it back with its settings and its copy, which
// neither a save nor a later import deletes while the undo can still bring it back; redo removes
// it again.
TEST_F(StudioSoundTest, RemovingTheMusicIsAStepUndoTakesBack) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openCounting(session);
    addMusic(studio);
    studio.setMusicSetting(&RecordingMusicSettings::volume, 0.8);
    studio.moveMusicBlock(2, 5, true);
    const RecordingBackgroundMusic before = *studio.music();
    studio.selectMusic();
    ASSERT_TRUE(studio.save());

    studio.deleteSelection();
    settle();
    EXPECT_FALSE(studio.music());
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Remove Music");
    ASSERT_TRUE(studio.save());
    EXPECT_TRUE(fs::exists(before.url)) << "the save deleted the copy the undo needs";
    studio.importMusic(pick("other.wav", "audio 20"));
    settle();
    ASSERT_TRUE(studio.music());
    EXPECT_TRUE(fs::exists(before.url)) << "the import deleted the copy the undo needs";

    studio.undo();
    settle();
    ASSERT_TRUE(studio.music());
    EXPECT_EQ(studio.music()->url, before.url);
    EXPECT_EQ(studio.music()->settings, before.settings);
    EXPECT_EQ(studio.editUndoManager().redoActionName(), "Remove Music");
    studio.redo();
    settle();
    EXPECT_FALSE(studio.music());
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Remove Music");
}

// A removed music whose undo is gone (undone, then replaced by an import) loses its copy; a save
// with no music keeps only the copy a remaining undo needs.
TEST_F(StudioSoundTest, ACopyOfRemovedMusicNoUndoCanBringBackIsDeleted) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openCounting(session);
    addMusic(studio);
    const fs::path first = studio.music()->url;
    studio.removeMusic();
    studio.undo();
    settle();
    addMusic(studio, "other.wav");
    const fs::path second = studio.music()->url;
    studio.removeMusic();
    settle();
    ASSERT_TRUE(studio.save());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(filesStartingWith(session, "music-"), std::vector{second.filename().string()});

    studio.undo();
    settle();
    ASSERT_TRUE(studio.music());
    EXPECT_EQ(studio.music()->url, second);
}

TEST_F(StudioSoundTest, EffectsSwitchedOffDropTheTrackAndEveryEffectsFile) {
    const fs::path session = makeSession();
    recorder::PointerCaptureFile input;
    input.presses.push_back({.time = 2, .x = 0.5, .y = 0.5});
    input.presses.push_back({.time = 2.1, .x = 0.5, .y = 0.5, .phase = recorder::PointerPressEvent::PressPhase::up});
    writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
    writeFile(session / "sound-effects-OLD.m4a", "left from an earlier run");
    RecordingStudioModel& studio = openCounting(session);
    advance(0.3);
    ASSERT_TRUE(studio.soundEffectsFile());
    EXPECT_EQ(filesStartingWith(session, "sound-effects-"),
              std::vector{studio.soundEffectsFile()->url.filename().string()});
    EXPECT_EQ(rebuilds, 1);

    const int renders = renderer.renders;
    studio.setSoundEffects(RecordingSoundEffectsSettings{});
    advance(0.3);
    EXPECT_FALSE(studio.soundEffectsFile());
    EXPECT_TRUE(filesStartingWith(session, "sound-effects-").empty());
    EXPECT_EQ(renderer.renders, renders);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_FALSE(studio.loadError());
}

TEST_F(StudioSoundTest, WorkWaitingForTheEffectsRunsOnceTheNewestTrackIsInPlayback) {
    const fs::path session = makeSession();
    recorder::PointerCaptureFile input;
    input.presses.push_back({.time = 2, .x = 0.5, .y = 0.5});
    writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
    RecordingStudioModel& studio = openCounting(session);
    advance(0.3);
    ASSERT_FALSE(studio.hasPendingSoundEffects());
    int ran = 0;
    studio.whenSoundEffectsReady([&] { ++ran; });
    EXPECT_EQ(ran, 1);

    RecordingSoundEffectsSettings effects = studio.soundEffects();
    effects.clickSound = RecordingClickSound::mechanical;
    studio.setSoundEffects(effects);
    std::optional<RecordingClickSound> heard;
    studio.whenSoundEffectsReady([&] { heard = renderer.last.clickSound; });
    advance(0.1);
    effects.clickSound = RecordingClickSound::soft;
    studio.setSoundEffects(effects);
    advance(0.2);
    EXPECT_FALSE(heard);
    advance(0.1);
    EXPECT_EQ(heard, RecordingClickSound::soft);
    EXPECT_FALSE(studio.hasPendingSoundEffects());

    // Closing the Studio drops what still waits.
    effects.clickSound = RecordingClickSound::crisp;
    studio.setSoundEffects(effects);
    studio.whenSoundEffectsReady([&] { ++ran; });
    studio.tearDown();
    advance(1);
    EXPECT_EQ(ran, 1);
}

// A failed render says why and leaves the events unrendered, so the next rebuild, playback or
// export renders them again even though nothing about them changed.
TEST_F(StudioSoundTest, EffectsThatCantBeRenderedSayWhyAndAreTriedAgain) {
    struct Case {
        std::string name;
        std::optional<std::string> failure;
        bool silent = false;
        std::string message;
        std::function<void(RecordingStudioModel&)> retry;
    };
    int waited = 0;
    std::vector<std::string> logged;
    foundation::log::setSinkForTesting(
        [&logged](foundation::log::Channel, std::string_view line) { logged.emplace_back(line); });
    const Case cases[] = {
        {"render fails, zoom switch rewritten", "Out of disk space.", false,
         "Could not update the recording timeline: Out of disk space.",
         [](RecordingStudioModel& studio) { studio.setZoomEnabled(studio.zoomEnabled()); }},
        {"no audio track, playback", std::nullopt, true,
         "Could not update the recording timeline: The sound effects file has no audio track.",
         [](RecordingStudioModel& studio) { studio.play(); }},
        {"render fails, export waits", "Out of disk space.", false,
         "Could not update the recording timeline: Out of disk space.",
         [&waited](RecordingStudioModel& studio) { studio.whenSoundEffectsReady([&waited] { ++waited; }); }},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path session = makeSession({}, "2025-03-05-14-07-0" + std::to_string(index++));
        recorder::PointerCaptureFile input;
        input.presses.push_back({.time = 2, .x = 0.5, .y = 0.5});
        writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
        renderer.failure = c.failure;
        renderer.silent = c.silent;
        const int before = renderer.renders;
        RecordingStudioModel& studio = openCounting(session);
        advance(0.3);
        EXPECT_EQ(renderer.renders, before + 1);
        EXPECT_FALSE(studio.soundEffectsFile());
        EXPECT_FALSE(studio.loadError()) << "the Studio stays open over a recording that plays";
        EXPECT_NE(std::find(logged.begin(), logged.end(), "[Kestrel Capture] " + c.message), logged.end());
        EXPECT_TRUE(filesStartingWith(session, "sound-effects-").empty());
        EXPECT_FALSE(studio.hasPendingSoundEffects());

        renderer.failure.reset();
        renderer.silent = false;
        waited = 0;
        c.retry(studio);
        advance(0.3);
        EXPECT_EQ(renderer.renders, before + 2);
        ASSERT_TRUE(studio.soundEffectsFile());
        EXPECT_EQ(renderer.last.clickDowns, std::vector{2.0});
        EXPECT_EQ(rebuilds, 1);
        if (c.name.ends_with("export waits")) {
            EXPECT_EQ(waited, 1);
        }

        // Rendered once, the same events are left alone.
        c.retry(studio);
        advance(0.3);
        EXPECT_EQ(renderer.renders, before + 2);
        studio.tearDown();
    }
    foundation::log::setSinkForTesting({});
}

// FFmpeg converts a real WAV file; the screen movie stays on the fake probe.
TEST_F(StudioSoundTest, AWavImportedAsMusicBecomesAnAacMusicFile) {
    platform::FfmpegMovieAssetProbe ffmpeg;
    SoundFileProbe realFiles(probe, &ffmpeg);
    platform::FfmpegAudioTranscoder converter;
    useProbe(realFiles);
    useTranscoder(converter);
    const fs::path wav = root() / "picked" / "Theme.wav";
    fs::create_directories(wav.parent_path());
    {
        platform::FfmpegAudioFileWriterFactory writers;
        auto writer = writers.create({.file = wav, .format = platform::AudioFileSettings::Format::wav,
                                      .sampleRate = 44100, .channelCount = 2});
        ASSERT_TRUE(writer);
        std::vector<float> samples(44100 * 2);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(double(i / 2) * 0.0627);
        ASSERT_TRUE((*writer)->append(samples));
        ASSERT_TRUE((*writer)->finish());
    }
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openCounting(session);
    studio.importMusic(wav);
    settle();
    ASSERT_TRUE(studio.music()) << studio.musicError().value_or("");
    const RecordingBackgroundMusic& music = *studio.music();
    EXPECT_TRUE(music.url.filename().string().starts_with("music-"));
    EXPECT_EQ(music.url.extension(), ".m4a");
    EXPECT_DOUBLE_EQ(music.settings.volume, 0.3);
    EXPECT_EQ(music.settings.displayName, "Theme.wav");
    EXPECT_NEAR(music.duration, 1.0, 0.05);
    // An MPEG-4 audio file holding AAC.
    const std::string bytes = readFile(music.url);
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(4, 8), "ftypM4A ");
    EXPECT_NE(bytes.find("mp4a"), std::string::npos);
}

}  // namespace
}  // namespace studio::testing
