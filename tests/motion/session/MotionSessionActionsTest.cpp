#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/editor/look/BundledWallpapers.h"
#include "foundation/Log.h"
#include "foundation/TempFolder.h"
#include "library/ScreenshotExport.h"
#include "motion/MotionSoundtrackMixer.h"
#include "motion/session/MotionSessionFixture.h"
#include "notch/NotchNotice.h"
#include "platform/fake/FakeMovieWriter.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieSoundReader.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "settings/Settings.h"
#include "support/ScreenMovieChecker.h"

namespace motion {

namespace {

namespace fs = std::filesystem;

// The session with its export wired to a fake writer (or the FFmpeg one), an export folder in
// the test's folder and the notices it posts collected.
class ActionsTest : public MotionSessionTest {
protected:
    ScreenshotMotionServices services() override {
        ScreenshotMotionServices made = MotionSessionTest::services();
        made.codec = &m_codec;
        made.writers = m_useFfmpeg ? static_cast<platform::MovieWriterFactory*>(&m_ffmpegWriters)
                                   : &m_writers;
        made.movies = &m_ffmpegMovies;
        made.sound = &m_ffmpegSound;
        made.audioFiles = &m_ffmpegAudioFiles;
        made.exportFolder = m_exportFolder ? m_exportFolder : [this] { return exportFolder(); };
        made.history = m_history.get();
        made.showNotice = [this](notch::NotchNotice notice) { m_notices.push_back(std::move(notice)); };
        return made;
    }
    void SetUp() override {
        MotionSessionTest::SetUp();
        m_movies.setFallback({.pixelWidth = 320, .pixelHeight = 200, .duration = 9.1, .hasVideo = true});
        QObject::connect(m_session.get(), &ScreenshotMotionSession::propertyChanged,
                         [this](MotionProperty property) {
                             if (property == MotionProperty::exportProgress)
                                 m_progress.push_back(m_session->exportProgress());
                         });
    }
    fs::path exportFolder() const { return root() / "Exports"; }
    std::vector<std::string> exported() const {
        std::vector<std::string> names;
        if (!fs::exists(exportFolder())) return names;
        for (const auto& entry : fs::directory_iterator(exportFolder()))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }
    // Opens the picture in Motion without letting planning run.
    void openInMotion(const std::string& name = "Shot.png") {
        openPicture(name);
        m_session->attach(*m_model);
        deliver();
        m_session->pause();
    }
    void exportAndWait() {
        m_session->exportVideo();
        ASSERT_TRUE(m_session->isExporting());
        deliverUntil([this] { return !m_session->isExporting(); });
    }
    // Drains what the workers send back until `done` holds, for at most two minutes.
    template <typename Done>
    void deliverUntil(Done done) {
        for (int i = 0; i < 1200 && !done(); ++i) {
            (void)m_poster.waitForPending(1, std::chrono::milliseconds(100));
            m_poster.drain();
        }
        ASSERT_TRUE(done());
    }

    bool m_useFfmpeg = false;
    std::function<fs::path()> m_exportFolder;  // the test's folder when unset
    platform::FakeMovieWriterFactory m_writers;
    platform::FfmpegMovieWriterFactory m_ffmpegWriters;
    platform::FfmpegMovieReader m_ffmpegMovies;
    platform::FfmpegMovieSoundReader m_ffmpegSound;
    platform::FfmpegAudioFileWriterFactory m_ffmpegAudioFiles;
    std::vector<notch::NotchNotice> m_notices;
    std::vector<double> m_progress;
};

TEST_F(ActionsTest, PlanningReplacesOnlyTheShotsAndPlaysFromTheStart) {
    MotionPlan set;
    set.shots = MotionPlan::standard().shots;
    set.feel = MotionFeel::snappy;
    set.pace = MotionPace::quick;
    set.drifts = false;
    set.opening = MotionOpening::zoom;
    set.ending = MotionEnding::fade;
    set.intro = {.isOn = true, .title = "Intro"};
    set.outro = {.isOn = true, .title = "Outro"};
    set.shape = MotionShape::square;
    set.beat = 0.5;
    m_session->setPlan(set);
    m_proposal = plainPlan({1, 2, 3});
    m_proposal.feel = MotionFeel::smooth;
    m_proposal.intro = {};

    openInMotion();
    MotionPlan expected = set;
    expected.shots = m_proposal.shots;
    EXPECT_EQ(m_session->plan(), expected);
    EXPECT_FALSE(m_session->isPlanning());
    EXPECT_EQ(m_session->selectedShotID(), m_proposal.shots.front().id);
    // The planner fits its close-ups to the film as it is laid out: square here.
    ASSERT_TRUE(m_plannedLayout);
    const MotionLayout film = MotionLayout::make(backgroundSettings(MotionShape::square, m_model->backgroundSettings()),
                                                 m_model->imageSize());
    EXPECT_EQ(m_plannedLayout->canvasSize, film.canvasSize);
    EXPECT_EQ(m_plannedLayout->imageFrame, film.imageFrame);
    EXPECT_DOUBLE_EQ(film.canvasSize.width(), film.canvasSize.height());
}

TEST_F(ActionsTest, AFinishedPlanPlaysFromTheBeginning) {
    openPicture();
    m_session->attach(*m_model);
    EXPECT_TRUE(m_session->isPlanning());
    deliver();
    EXPECT_TRUE(m_session->isPlaying());
    EXPECT_DOUBLE_EQ(m_session->time(), 0);
}

class MusicTest : public ActionsTest {
protected:
    void load(const fs::path& file, std::optional<double> start = 0.0,
              std::optional<std::string> title = std::nullopt) {
        m_session->loadSoundtrack(file, std::move(title), start);
        deliver();
    }
};

TEST_F(MusicTest, APickedSongReplacesTheMusicAndKeepsThePlayState) {
    openInMotion();
    load(song("first.m4a", 20));
    ASSERT_TRUE(m_session->soundtrack());
    EXPECT_EQ(m_session->soundtrack()->title, "first");
    EXPECT_DOUBLE_EQ(m_session->soundtrack()->duration, 20);
    EXPECT_FALSE(m_session->soundtrack()->beatsPerMinute);
    EXPECT_FALSE(m_session->isPlaying());  // paused stays paused
    ASSERT_FALSE(m_players.empty());
    EXPECT_TRUE(m_players.back()->isLooping());

    m_session->setSoundtrackStart(5);
    m_session->play();
    load(song("second.m4a", 30));
    EXPECT_EQ(m_session->soundtrack()->title, "second");
    EXPECT_DOUBLE_EQ(m_session->soundtrackStart(), 0);
    EXPECT_TRUE(m_session->isPlaying());  // playing goes on, with the new song
    EXPECT_DOUBLE_EQ(m_players.back()->rate(), 1);
}

TEST_F(MusicTest, AFileWithoutSoundKeepsThePreviousSong) {
    openInMotion();
    load(song("song.m4a", 20));
    const fs::path notes = root() / "notes.txt";
    writeFile(notes, "not music");
    load(notes);
    EXPECT_EQ(m_session->soundtrackError(), "notes.txt has no sound in it that can be played.");
    ASSERT_TRUE(m_session->soundtrack());
    EXPECT_EQ(m_session->soundtrack()->title, "song");
}

TEST_F(MusicTest, AStoredStartStaysTwoSecondsBeforeTheSongsEnd) {
    openInMotion();
    struct Case {
        double length, start, expected;
    };
    for (const Case& c : {Case{30, 29, 28}, Case{1.5, 1, 0}, Case{30, -4, 0}, Case{30, 12, 12}}) {
        SCOPED_TRACE(c.start);
        load(song("song.m4a", c.length), c.start, "Song");
        EXPECT_DOUBLE_EQ(m_session->soundtrackStart(), c.expected);
    }
}

TEST_F(MusicTest, TheLastChoiceWinsOverAnEarlierLoad) {
    openInMotion();
    const fs::path first = song("first.m4a", 20), second = song("second.m4a", 20);
    m_session->loadSoundtrack(first, std::nullopt, 0.0);
    m_session->loadSoundtrack(second, std::nullopt, 0.0);
    m_session->loadSoundtrack(first, std::nullopt, 0.0);
    m_session->removeSoundtrack();
    m_session->loadSoundtrack(second, std::nullopt, 0.0);
    // The earlier loads may finish first and are let go; the last one sets the song.
    deliverUntil([this] { return static_cast<bool>(m_session->soundtrack()); });
    ASSERT_TRUE(m_session->soundtrack());
    EXPECT_EQ(m_session->soundtrack()->title, "second");
    EXPECT_EQ(m_players.size(), 1u);
}

TEST_F(MusicTest, ABuiltInTrackSetsTheBeatAndChoosingItAgainTurnsItOff) {
    const fs::path resources = root() / "resources";
    const fs::path installed = annotation::BundledWallpapers::resourceFolder();
    annotation::BundledWallpapers::setResourceFolder(resources);
    const fs::path momentum = resources / "Music" / "music-momentum.m4a";
    writeFile(momentum, "sound");
    m_probe.setFacts(momentum, platform::FakeMovieAssetProbe::movie(momentum, 40, 0, 0, {2}));
    m_songLengths.emplace_back(momentum, 40);
    openInMotion();
    load(song("other.m4a", 20), 3.0);

    m_session->chooseBundledMusic(BundledMusic::momentum);
    deliver();
    ASSERT_TRUE(m_session->soundtrack());
    EXPECT_EQ(m_session->soundtrack()->title, "Momentum");
    EXPECT_EQ(m_session->soundtrack()->beatsPerMinute, 112);
    EXPECT_TRUE(m_session->isPlaying());
    EXPECT_DOUBLE_EQ(m_session->time(), 0);
    EXPECT_EQ(m_session->plan().beat, 60.0 / 112);  // keeping to the beat is on at first

    m_session->setKeepsToBeat(false);
    EXPECT_EQ(m_session->plan().beat, std::nullopt);
    m_session->setKeepsToBeat(true);
    EXPECT_EQ(m_session->plan().beat, 60.0 / 112);

    m_session->chooseBundledMusic(BundledMusic::momentum);
    EXPECT_FALSE(m_session->soundtrack());
    EXPECT_EQ(m_session->plan().beat, std::nullopt);
    annotation::BundledWallpapers::setResourceFolder(installed);
}

TEST_F(MusicTest, ThePreviewMusicStartsAtTheWrappedPositionAndFollowsTheFilmsLevel) {
    openInMotion();
    load(song("song.m4a", 30), 25.0);
    platform::FakeMoviePlayer& player = *m_players.back();
    m_session->seek(8);
    m_session->play();
    ASSERT_FALSE(player.seeks().empty());
    EXPECT_NEAR(player.seeks().back().seconds, 3, 1e-9);  // 25 + 8 wraps past 30
    ASSERT_EQ(player.installedMixes().size(), 1u);
    const auto& level = player.installedMixes().front().tracks.front().level;
    EXPECT_NEAR(level->gain(), motionMusicLevel(8, m_session->plan().totalDuration(), 0.8, true), 1e-6);
    m_session->setSoundtrackVolume(0.4);
    EXPECT_NEAR(level->gain(), motionMusicLevel(8, m_session->plan().totalDuration(), 0.4, true), 1e-6);
}

class ExportTest : public ActionsTest {};

TEST_F(ExportTest, ASecondStartWhileExportingMakesNoSecondMovie) {
    openInMotion();
    m_session->setPlan(plainPlan({0.4, 0.4}));
    m_session->exportVideo();
    m_session->exportVideo();
    deliverUntil([this] { return !m_session->isExporting(); });
    EXPECT_EQ(m_writers.logs.size(), 1u);
    EXPECT_EQ(exported(), std::vector<std::string>{"Shot.mp4"});
    ASSERT_EQ(m_notices.size(), 1u);
    const notch::NotchNotice& notice = m_notices[0];
    EXPECT_EQ(notice.title, "Video saved");
    EXPECT_EQ(notice.detail, "Shot.mp4");
    EXPECT_EQ(notice.symbol, "checkmark.circle");
    ASSERT_EQ(notice.actions.size(), 2u);
    EXPECT_EQ(notice.actions[0].title, "Play");
    EXPECT_EQ(notice.actions[1].title, "Show");
    EXPECT_EQ(notice.duration, std::chrono::duration<double>(8));
    ASSERT_FALSE(m_history->items().empty());
    EXPECT_TRUE(m_history->items().front().isMotion);
    EXPECT_DOUBLE_EQ(m_progress.back(), 1);  // the exporter's last report
    EXPECT_FALSE(m_model->errorMessage());

    exportAndWait();
    EXPECT_EQ(exported(), (std::vector<std::string>{"Shot 1.mp4", "Shot.mp4"}));
}

TEST_F(ExportTest, ACancelledExportSaysNothingAndLeavesNothing) {
    m_writers.makeWriter = [](const platform::MovieWriterSettings&) {
        auto log = std::make_shared<platform::FakeMovieWriter::Log>();
        log->ready = false;  // never ready: the export waits until it is cancelled
        return std::make_unique<platform::FakeMovieWriter>(log);
    };
    openInMotion();
    const std::size_t historyBefore = m_history->items().size();
    m_session->exportVideo();
    EXPECT_TRUE(m_session->isExporting());
    m_session->cancelExport();
    EXPECT_FALSE(m_session->isExporting());
    deliverUntil([] { return true; });
    m_session.reset();  // waits for the worker to end
    m_poster.drain();
    EXPECT_TRUE(exported().empty());
    for (const auto& entry : fs::directory_iterator(*foundation::privateTempFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("Kestrel Capture Motion")) << entry.path();
    EXPECT_TRUE(m_notices.empty());
    EXPECT_EQ(m_history->items().size(), historyBefore);
    EXPECT_FALSE(m_model->errorMessage());
}

TEST_F(ExportTest, AFailureBecomesTheEditorsMessage) {
    m_writers.failCreateWith = platform::MovieWriteError::CannotCreate;
    openInMotion();
    exportAndWait();
    ASSERT_TRUE(m_model->errorMessage());
    EXPECT_TRUE(m_model->errorMessage()->starts_with("Couldn't export the video: "));
    EXPECT_TRUE(exported().empty());
    EXPECT_TRUE(m_notices.empty());
}

// The folder is the one the settings name as the export starts, read from them on their
// own thread as the program's export reads it; a change while the film is made is for the next.
TEST_F(ExportTest, TheFilmGoesToTheFolderNamedWhenTheExportStarted) {
    platform::FakePasteboard pasteboard;
    const library::ScreenshotExport exporter(m_defaults, m_codec, pasteboard, m_history.get());
    m_exportFolder = [&exporter] { return exporter.exportDirectoryURL(); };
    settings::write(m_defaults, settings::exportDirectoryPath, (root() / "Chosen").string());
    m_session = makeSession();
    std::vector<std::string> notices;
    foundation::log::setSinkForTesting([&](foundation::log::Channel channel, std::string_view line) {
        if (channel == foundation::log::Channel::Notice) notices.emplace_back(line);
    });
    openInMotion();
    m_session->setPlan(plainPlan({0.4}));
    m_session->exportVideo();
    ASSERT_TRUE(m_session->isExporting());
    settings::write(m_defaults, settings::exportDirectoryPath, (root() / "Later").string());
    deliverUntil([this] { return !m_session->isExporting(); });
    m_session.reset();
    foundation::log::setSinkForTesting({});
    EXPECT_FALSE(m_model->errorMessage());
    EXPECT_TRUE(fs::exists(root() / "Chosen" / "Shot.mp4"));
    EXPECT_FALSE(fs::exists(root() / "Later"));
    EXPECT_EQ(notices, std::vector<std::string>{});
}

TEST_F(ExportTest, WithoutAPictureNothingStarts) {
    m_session->exportVideo();
    EXPECT_FALSE(m_session->isExporting());
}

// The FFmpeg writer and mixer: the music's last 5 % of the progress comes with the mix.
TEST_F(ExportTest, MusicIsMixedUnderTheMovieAndFinishesTheProgress) {
    m_useFfmpeg = true;
    m_session = makeSession();
    QObject::connect(m_session.get(), &ScreenshotMotionSession::propertyChanged,
                     [this](MotionProperty property) {
                         if (property == MotionProperty::exportProgress)
                             m_progress.push_back(m_session->exportProgress());
                     });
    const fs::path music = root() / "tone.m4a";
    testing_support::runCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=4 -c:a aac " +
                                testing_support::quotedPath(music));
    m_probe.setFacts(music, platform::FakeMovieAssetProbe::movie(music, 4, 0, 0, {1}));
    m_songLengths.emplace_back(music, 4);
    openInMotion();
    MotionPlan shortPlan = plainPlan({0.5});
    m_session->setPlan(shortPlan);
    m_session->loadSoundtrack(music, std::nullopt, 0.0);
    deliver();
    ASSERT_TRUE(m_session->soundtrack());

    exportAndWait();
    ASSERT_FALSE(m_model->errorMessage()) << *m_model->errorMessage();
    ASSERT_EQ(exported(), std::vector<std::string>{"Shot.mp4"});
    ASSERT_GE(m_progress.size(), 2u);
    EXPECT_DOUBLE_EQ(m_progress[m_progress.size() - 2], 0.95);
    EXPECT_DOUBLE_EQ(m_progress.back(), 1);
    const std::string streams = testing_support::runCommand(
        "ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " +
        testing_support::quotedPath(exportFolder() / "Shot.mp4"));
    EXPECT_NE(streams.find("h264"), std::string::npos);
    EXPECT_NE(streams.find("aac"), std::string::npos);
}

// What stands for the film before it plays (the Library's thumbnail, a file manager's) is its
// poster, the first shot on screen, not its first frame, the empty backdrop the opening rises
// from; the Library names it after its screenshot, or by the time it was made when the
// screenshot's name was the history's own.
TEST_F(ExportTest, TheFilmCarriesItsPosterAndIsNamedAfterItsScreenshot) {
    m_useFfmpeg = true;
    for (const std::string name : {"Shot", "Kestrel Capture 2025-03-05 at 14.07.09"}) {
        SCOPED_TRACE(name);
        m_session = makeSession();
        openInMotion(name + ".png");
        MotionPlan plan = plainPlan({0.6});
        plan.opening = MotionOpening::rise;
        m_session->setPlan(plan);
        exportAndWait();
        ASSERT_FALSE(m_model->errorMessage()) << *m_model->errorMessage();
        const fs::path saved = exportFolder() / (name + ".mp4");
        ASSERT_TRUE(fs::exists(saved));

        const auto centre = [](const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); };
        const auto poster = m_ffmpegMovies.firstFrame(saved, 0);
        ASSERT_TRUE(poster);
        EXPECT_GT(centre(*poster).lightness(), 240) << "the white screenshot in the middle";
        auto frames = m_ffmpegMovies.openFrameDecoder(saved, {});
        ASSERT_TRUE(frames);
        const auto first = (*frames)->nextFrame();
        ASSERT_TRUE(first && *first);
        EXPECT_LT(centre((*first)->image).lightness(), 240) << "the first frame: the backdrop alone";

        const library::ScreenshotHistoryItem& item = m_history->items().front();
        ASSERT_TRUE(item.isMotion && *item.isMotion);
        if (name == "Shot") {
            EXPECT_EQ(item.displayName, "Shot");
        } else {
            EXPECT_EQ(item.displayName, motionItemTitle(name, item.createdAt));
            EXPECT_TRUE(item.displayName.value_or("").starts_with("Motion \u00B7 ")) << item.displayName.value_or("");
        }
    }
}

}  // namespace

}  // namespace motion
