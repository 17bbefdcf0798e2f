// The sound section's "Music" page on a model over fake players, offscreen: the texts of the
// music row, the song being picked through the panel hook, each control writing the music's
// settings without an undo step, the controls that come and go, and a failed import.

#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <limits>

#include "SoundFileProbe.h"
#include "studio/inspector/StudioInspectorTexts.h"
#include "studio/inspector/StudioMusicPage.h"
#include "studio/inspector/StudioSoundEdits.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio::testing {
namespace {

TEST(MusicTextsTest, LengthsSubtitleAndTheReachOfStartSongAt) {
    const struct {
        double seconds;
        const char* text;
    } clocks[] = {{65.4, "1:05"}, {59.5, "1:00"}, {0.49, "0:00"}, {3600, "60:00"}, {-3, "0:00"},
                  {std::numeric_limits<double>::quiet_NaN(), "0:00"}};
    for (const auto& c : clocks) EXPECT_EQ(minutesSecondsText(c.seconds), c.text) << c.seconds;

    const struct {
        const char* name;
        std::optional<double> videoStart, videoEnd;
        double song, video;
        const char* subtitle;
    } subtitles[] = {
        {"whole video", std::nullopt, std::nullopt, 192, 65, "3:12 \u00B7 plays 0:00 \u2013 1:05"},
        {"song ends first", 20.0, std::nullopt, 30, 65, "0:30 \u00B7 plays 0:20 \u2013 0:50"},
        {"trimmed to 0.03 s", 10.0, 10.03, 192, 65, "3:12"},
    };
    for (const auto& c : subtitles) {
        RecordingBackgroundMusic music;
        music.duration = c.song;
        music.settings.videoStart = c.videoStart;
        music.settings.videoEnd = c.videoEnd;
        EXPECT_EQ(musicSubtitle(music, c.video), c.subtitle) << c.name;
    }

    // Only the part of the song that does not fit under the video, from more than half a second.
    EXPECT_FALSE(showsSongStart(30, 65));
    EXPECT_FALSE(showsSongStart(65.5, 65));
    EXPECT_TRUE(showsSongStart(65.6, 65));
    EXPECT_DOUBLE_EQ(songStartLimit(155, 65), 90);
    EXPECT_EQ(songStartLimit(30, 65), 0);
}

class MusicPageTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
        useProbe(m_probe);
        transcoder.onWritten = [this](const fs::path& file) { writeFile(file, "audio " + std::to_string(songSeconds)); };
    }
    void TearDown() override {
        page.reset();
        StudioModelTest::TearDown();
    }

    RecordingStudioModel& openWith(std::vector<int> channels) {
        RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 65, .audioChannels = std::move(channels)}));
        advance(1);
        page = std::make_unique<StudioMusicPage>(
            studio,
            [this](QWidget*, const std::string& title, FileAnswer answer) {
                panelTitles.push_back(title);
                answer(nextPick);
            },
            ui::InspectorContext{});
        return studio;
    }

    // Picks a song of `seconds` through "Add Music" and lets the import finish.
    void addSong(RecordingStudioModel& studio, double seconds) {
        songSeconds = seconds;
        nextPick = root() / "picked" / "Night Drive.mp3";
        writeFile(*nextPick, "audio " + std::to_string(seconds));
        ASSERT_TRUE(page->addButton());
        page->addButton()->click();
        settle();
        ASSERT_TRUE(studio.music()) << studio.musicError().value_or("");
        advance(1);
    }

    std::optional<fs::path> nextPick;
    double songSeconds = 30;
    std::vector<std::string> panelTitles;
    std::unique_ptr<StudioMusicPage> page;

private:
    SoundFileProbe m_probe{probe};
};

TEST_F(MusicPageTest, AddMusicPicksASongThenTheRowCardAndNoteShow) {
    RecordingStudioModel& studio = openWith({1, 2});
    ASSERT_TRUE(page->addButton());
    EXPECT_EQ(page->addButton()->text(), "Add Music");
    EXPECT_EQ(page->addButton()->toolTip(), "Play a song under your recording");
    EXPECT_FALSE(page->musicRow());

    // A cancelled panel changes nothing.
    page->addButton()->click();
    settle();
    EXPECT_EQ(panelTitles, std::vector<std::string>{"Choose Music"});
    EXPECT_FALSE(studio.music());
    EXPECT_TRUE(page->addButton());

    addSong(studio, 155);
    EXPECT_FALSE(page->addButton());
    ASSERT_TRUE(page->musicRow());
    EXPECT_EQ(page->musicRow()->name(), "Night Drive.mp3");
    EXPECT_EQ(page->musicRow()->toolTip(), "Night Drive.mp3");
    EXPECT_EQ(page->musicRow()->subtitle(), "2:35 \u00B7 plays 0:00 \u2013 1:05");
    EXPECT_EQ(page->note()->text(), kMusicNote);
    ASSERT_TRUE(page->slider("Start song at"));
    EXPECT_EQ(page->slider("Start song at")->readout()->text(), "0:00");
    page->slider("Start song at")->commitTyped("2:00");  // past the part of the song that does not fit
    EXPECT_EQ(page->slider("Start song at")->readout()->text(), "1:30");
}

TEST_F(MusicPageTest, EachControlWritesTheMusicWithoutAnUndoStep) {
    RecordingStudioModel& studio = openWith({1, 2});
    addSong(studio, 155);
    const std::size_t steps = studio.editUndoManager().undoCount();
    struct Case {
        const char* control;
        const char* typed;  // a slider's typed value; none: a switch is clicked
        double RecordingMusicSettings::*number;
        bool RecordingMusicSettings::*flag;
        double expected;
        bool rebuilds;  // playback is rebuilt once the edits rest, else only the levels change
    };
    using M = RecordingMusicSettings;
    const Case cases[] = {
        {"Volume", "45", &M::volume, nullptr, 0.45, false},
        {"Start song at", "0:45", &M::songStart, nullptr, 45, true},
        {"Quieter while you talk", nullptr, nullptr, &M::ducksUnderVoice, 1, false},
        {"Fade in and out", nullptr, nullptr, &M::fades, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const RecordingMusicSettings before = studio.music()->settings;
        if (c.typed) {
            ASSERT_TRUE(page->slider(c.control));
            page->slider(c.control)->commitTyped(c.typed);
            EXPECT_NEAR(studio.music()->settings.*c.number, c.expected, 1e-9);
        } else {
            ASSERT_TRUE(page->musicSwitch(c.control));
            page->musicSwitch(c.control)->control()->click();
            EXPECT_EQ(studio.music()->settings.*c.flag, !(before.*c.flag));
        }
        EXPECT_EQ(studio.hasPendingMusicRebuild(), c.rebuilds);
        EXPECT_TRUE(studio.hasPendingProjectSave());
        advance(1);
        EXPECT_FALSE(studio.hasPendingMusicRebuild());
    }
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);

    // The model's own changes show.
    studio.setMusicSetting(&M::volume, 0.8);
    EXPECT_EQ(page->slider("Volume")->readout()->text(), "80%");
    studio.setMusicSetting(&M::fades, false);
    EXPECT_FALSE(page->musicSwitch("Fade in and out")->control()->isOn());
}

TEST_F(MusicPageTest, ControlsFollowTheSongTheVoiceAndThePartOfTheVideo) {
    RecordingStudioModel& studio = openWith({2});  // no microphone
    addSong(studio, 65.4);                           // fits the video within half a second
    EXPECT_FALSE(page->slider("Start song at"));
    EXPECT_FALSE(page->musicSwitch("Quieter while you talk"));
    EXPECT_TRUE(page->musicSwitch("Fade in and out"));
    EXPECT_TRUE(page->partRow()->parentWidget()->isHidden());

    // Moved on the timeline: it plays under part of the video until "Whole video".
    studio.moveMusicBlock(10, 20, true);
    advance(1);
    EXPECT_FALSE(page->partRow()->parentWidget()->isHidden());
    EXPECT_EQ(page->musicRow()->subtitle(), "1:05 \u00B7 plays 0:10 \u2013 0:30");
    page->wholeVideoButton()->click();
    EXPECT_FALSE(studio.music()->settings.videoStart);
    EXPECT_FALSE(studio.music()->settings.videoEnd);
    EXPECT_TRUE(page->partRow()->parentWidget()->isHidden());
    advance(1);

    // Removing the song brings "Add Music" back, as one step undo takes back.
    const std::size_t steps = studio.editUndoManager().undoCount();
    page->musicRow()->clearButton()->click();
    EXPECT_FALSE(studio.music());
    EXPECT_TRUE(page->addButton());
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps + 1);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Remove Music");
}

TEST_F(MusicPageTest, AFailedImportSaysWhyInOrangeUntilTheNextOne) {
    RecordingStudioModel& studio = openWith({1, 2});
    EXPECT_TRUE(page->error()->isHidden());
    nextPick = root() / "picked" / "notes.txt";
    writeFile(*nextPick, "not a sound");
    page->addButton()->click();
    settle();
    EXPECT_FALSE(studio.music());
    ASSERT_TRUE(studio.musicError());
    EXPECT_FALSE(page->error()->isHidden());
    EXPECT_EQ(page->error()->text().toStdString(), *studio.musicError());

    addSong(studio, 30);
    EXPECT_TRUE(page->error()->isHidden());
}

}  // namespace
}  // namespace studio::testing
