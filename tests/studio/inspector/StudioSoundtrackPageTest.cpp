// The sound section's "Soundtrack" page, offscreen: its texts, what it offers for recordings
// with and without sound and a soundtrack, the "Save as" choice and the export control on a
// model over fake players; then a sound saved from an ffmpeg-made recording and soundtrack by
// the real exporter, which decodes, and a save that fails and says why.

#include <gtest/gtest.h>

#include <QLabel>

#include "SoundFileProbe.h"
#include "WidgetInput.h"
#include "studio/inspector/StudioSoundtrackPage.h"
#include "studio/model/FfmpegStudioExports.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RollingText.h"

namespace studio::testing {
namespace {

using State = RecordingStudioExportState;
using Action = StudioSaveSoundLook::Action;

TEST(SoundtrackTextsTest, MismatchWarningsAndTheSaveControlsLooks) {
    EXPECT_EQ(soundtrackMismatchHelp(0.3), "0.3s longer than the video - the end is cut off");
    EXPECT_EQ(soundtrackMismatchHelp(-75), "1:15 shorter than the video - the end is silent");
    EXPECT_EQ(soundtrackMismatchHelp(-59.94), "59.9s shorter than the video - the end is silent");

    const struct {
        State state;
        Action action;
        bool isPill;
        const char* title;
        const char* help;
    } looks[] = {
        {State::idle(), Action::start, false, "Save Sound", "Save just the sound of the current cut"},
        {State::exporting(0.426), Action::cancel, true, "43%", "Cancel"},
        {State::finished("/out/Demo.m4a"), Action::reveal, true, "Show", "Show Demo.m4a in Files"},
        {State::failed("Writing the exported audio failed."), Action::start, true, "Try Again",
         "Writing the exported audio failed."},
    };
    for (const auto& c : looks) {
        const StudioSaveSoundLook look = saveSoundLook(c.state);
        EXPECT_EQ(look.action, c.action) << c.title;
        EXPECT_EQ(look.isPill, c.isPill) << c.title;
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.help, c.help);
    }
}

class SoundtrackPageTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }
    void TearDown() override {
        page.reset();
        StudioModelTest::TearDown();
    }

    void makePage(RecordingStudioModel& studio) {
        page.reset();
        page = std::make_unique<StudioSoundtrackPage>(
            studio,
            StudioSoundtrackPage::Services{
                .chooseAudio =
                    [this](QWidget*, const std::string& title, FileAnswer answer) {
                        panelTitles.push_back(title);
                        answer(nextPick);
                    },
                .revealFile = [this](const fs::path& file) { revealed.push_back(file); }},
            ui::InspectorContext{});
        page->resize(388, 400);
        page->show();
    }

    // Picks `file` through the page's choose button and lets the import finish.
    void pickSoundtrack(const fs::path& file) {
        nextPick = file;
        page->chooseButton()->click();
        settle();
    }

    std::optional<fs::path> nextPick;
    std::vector<std::string> panelTitles;
    std::vector<fs::path> revealed;
    std::unique_ptr<StudioSoundtrackPage> page;
};

class SoundtrackPageFakeTest : public SoundtrackPageTest {
protected:
    void SetUp() override {
        SoundtrackPageTest::SetUp();
        useProbe(m_probe);
    }

    RecordingStudioModel& openWith(std::vector<int> channels, double seconds, const std::string& name) {
        page.reset();
        RecordingStudioModel& studio =
            openLoaded(makeSession({.seconds = seconds, .audioChannels = std::move(channels)}, name));
        advance(1);
        makePage(studio);
        return studio;
    }

    fs::path soundFile(const std::string& name, double seconds) {
        const fs::path file = root() / "picked" / name;
        writeFile(file, "audio " + std::to_string(seconds));
        return file;
    }

private:
    SoundFileProbe m_probe{probe};
};

TEST_F(SoundtrackPageFakeTest, WhatThePageOffersFollowsTheRecordedSoundAndTheSoundtrack) {
    struct Offer {
        bool saves;  // "Save as" and "Save Sound"
        bool showsSoundtrack;
        bool operator==(const Offer&) const = default;
    };
    const auto offered = [this] {
        EXPECT_EQ(page->formatCard()->isHidden(), page->saveSound()->isHidden());
        return Offer{!page->saveSound()->isHidden(), !page->soundtrackLine()->isHidden()};
    };
    struct Case {
        const char* name;
        std::vector<int> channels;
        const char* choose;
        const char* chooseHelp;
        const char* clearHelp;
    };
    const Case cases[] = {
        {"recorded sound", {1, 2}, "Replace", "Use an audio file instead of the recorded sound",
         "Go back to the recorded sound"},
        {"silent", {}, "Add", "Give this silent recording a soundtrack", "Remove this audio"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStudioModel& studio = openWith(c.channels, 10, "2025-03-05-14-07-1" + std::to_string(index++));
        const bool recorded = !c.channels.empty();
        EXPECT_EQ(offered(), (Offer{recorded, false}));
        EXPECT_EQ(page->chooseButton()->text(), c.choose);
        EXPECT_EQ(page->chooseButton()->toolTip(), c.chooseHelp);

        // A cancelled panel changes nothing; a picked file becomes the soundtrack.
        nextPick.reset();
        page->chooseButton()->click();
        settle();
        EXPECT_FALSE(studio.replacementAudio());
        pickSoundtrack(soundFile("voice-over.wav", 10));
        ASSERT_TRUE(studio.replacementAudio()) << studio.replacementAudioError().value_or("");
        EXPECT_EQ(panelTitles.back(), "Choose a Soundtrack");
        EXPECT_EQ(offered(), (Offer{true, true}));
        EXPECT_EQ(page->chooseButton()->text(), c.choose);
        EXPECT_EQ(page->soundtrackRow()->name(), "voice-over.wav");
        EXPECT_EQ(page->clearButton()->toolTip(), c.clearHelp);

        page->clearButton()->click();
        settle();
        EXPECT_FALSE(studio.replacementAudio());
        EXPECT_EQ(offered(), (Offer{recorded, false}));
    }
}

TEST_F(SoundtrackPageFakeTest, ASoundtrackOffByMoreThanAQuarterSecondWarns) {
    const struct {
        double video, soundtrack;
        std::optional<std::string> warning;
    } cases[] = {
        {10, 10.2, std::nullopt},
        {10, 9.8, std::nullopt},
        {10, 10.3, "0.3s longer than the video - the end is cut off"},
        {80, 5, "1:15 shorter than the video - the end is silent"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soundtrack);
        RecordingStudioModel& studio = openWith({1, 2}, c.video, "2025-03-05-14-07-2" + std::to_string(index++));
        pickSoundtrack(soundFile("track.wav", c.soundtrack));
        ASSERT_TRUE(studio.replacementAudio());
        EXPECT_EQ(page->soundtrackRow()->warningHelp(), c.warning);
        EXPECT_EQ(page->soundtrackRow()->toolTip(), "track.wav");
    }
}

TEST_F(SoundtrackPageFakeTest, SaveAsWritesTheFormatAndTheExportControlFollowsTheState) {
    RecordingStudioModel& studio = openWith({1, 2}, 10, "2025-03-05-14-07-09");
    QCoreApplication::processEvents();
    ui::LookChips* chips = page->formatRow()->chips();
    EXPECT_EQ(chips->selected(), 0);
    studio.setAudioExportState(State::finished(root() / "Demo.m4a"));
    EXPECT_EQ(page->saveSound()->pill()->text(), "Show");
    clickWidget(page->saveSound()->pill());
    EXPECT_EQ(revealed, std::vector{root() / "Demo.m4a"});

    // Choosing "WAV" writes the format and drops the finished export's "Show".
    clickWidget(chips, {}, chips->chipRect(1).center().toPoint());
    EXPECT_EQ(studio.audioExportFormat(), RecordingAudioFormat::wav);
    EXPECT_EQ(chips->selected(), 1);
    EXPECT_EQ(studio.audioExportState(), State::idle());
    EXPECT_FALSE(page->saveSound()->button()->isHidden());
    EXPECT_TRUE(page->saveSound()->pill()->isHidden());

    // A running export shows its progress; clicking it cancels.
    studio.setAudioExportState(State::exporting(0.426));
    EXPECT_TRUE(page->saveSound()->button()->isHidden());
    EXPECT_EQ(page->saveSound()->pill()->text(), "43%");
    EXPECT_EQ(page->saveSound()->pill()->toolTip(), "Cancel");
    EXPECT_EQ(page->saveSound()->pill()->percent()->text(), "43%");
    studio.setAudioExportState(State::exporting(0.5));
    EXPECT_EQ(page->saveSound()->pill()->percent()->text(), "50%");
    EXPECT_TRUE(page->saveSound()->pill()->percent()->isRolling()) << "the new number rolls up into place";
    clickWidget(page->saveSound()->pill());
    EXPECT_EQ(studio.audioExportState(), State::idle());
    EXPECT_FALSE(page->saveSound()->button()->isHidden());
}

TEST_F(SoundtrackPageFakeTest, AFailedSoundtrackImportSaysWhyInOrange) {
    RecordingStudioModel& studio = openWith({1, 2}, 10, "2025-03-05-14-07-09");
    EXPECT_TRUE(page->error()->isHidden());
    const fs::path notSound = root() / "picked" / "notes.txt";
    writeFile(notSound, "words");
    pickSoundtrack(notSound);
    EXPECT_FALSE(studio.replacementAudio());
    ASSERT_TRUE(studio.replacementAudioError());
    EXPECT_FALSE(page->error()->isHidden());
    EXPECT_EQ(page->error()->text().toStdString(), *studio.replacementAudioError());
    pickSoundtrack(soundFile("voice.wav", 10));
    EXPECT_TRUE(page->error()->isHidden());
}

// The real exporter writes the sound of a recording made by ffmpeg with an ffmpeg-made
// soundtrack in place of its own.
class SoundtrackPageFfmpegTest : public SoundtrackPageTest {
protected:
    void SetUp() override {
        SoundtrackPageTest::SetUp();
        useProbe(ffmpeg.probe);
    }
    void TearDown() override {
        page.reset();
        model.reset();
        ffmpeg.drain();
        SoundtrackPageTest::TearDown();
    }

    RecordingStudioModel& openDemo() {
        model = ffmpeg.makeDemo(3, services());
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        makePage(*model);
        return *model;
    }

    // Clicks the export control and runs the export until it leaves `exporting`.
    void saveSound(RecordingStudioModel& studio) {
        QWidget* control = page->saveSound()->button()->isHidden() ? static_cast<QWidget*>(page->saveSound()->pill())
                                                                   : page->saveSound()->button();
        clickWidget(control);
        EXPECT_EQ(studio.audioExportState(), State::exporting(0));
        for (int round = 0; round < 200 && studio.audioExportState().kind == State::Kind::exporting; ++round) {
            settle();
            ffmpeg.drain();
            poster.drain();
        }
    }

    FfmpegStudioExports ffmpeg{[this] { return root(); }};
};

TEST_F(SoundtrackPageFfmpegTest, ASavedSoundDecodesAndAFailedSaveSaysWhy) {
    RecordingStudioModel& studio = openDemo();
    const fs::path soundtrack = root() / "picked" / "narration.wav";
    fs::create_directories(soundtrack.parent_path());
    ASSERT_TRUE(runFfmpeg("-f lavfi -i sine=frequency=440:duration=3 \"" + soundtrack.string() + "\""));
    pickSoundtrack(soundtrack);
    ASSERT_TRUE(studio.replacementAudio()) << studio.replacementAudioError().value_or("");

    saveSound(studio);
    const fs::path m4a = ffmpeg.exportFolder() / "Demo.m4a";
    ASSERT_EQ(studio.audioExportState(), State::finished(m4a)) << studio.audioExportState().message;
    EXPECT_TRUE(decodesCleanly(m4a));
    const auto facts = ffmpeg.probe.probeAsset(m4a);
    ASSERT_TRUE(facts);
    EXPECT_NEAR(facts->duration, 3, 0.1);
    EXPECT_EQ(page->saveSound()->pill()->text(), "Show");
    clickWidget(page->saveSound()->pill());
    EXPECT_EQ(revealed, std::vector{m4a});

    // A file where the export folder should be: the save fails and the pill says why.
    clickWidget(page->formatRow()->chips(), {}, page->formatRow()->chips()->chipRect(1).center().toPoint());
    fs::remove_all(ffmpeg.exportFolder());
    writeFile(ffmpeg.exportFolder(), "in the way");
    saveSound(studio);
    ASSERT_EQ(studio.audioExportState().kind, State::Kind::failed);
    EXPECT_FALSE(studio.audioExportState().message.empty());
    EXPECT_EQ(page->saveSound()->pill()->text(), "Try Again");
    EXPECT_EQ(page->saveSound()->pill()->toolTip().toStdString(), studio.audioExportState().message);

    // "Try Again" once the folder can be made.
    fs::remove(ffmpeg.exportFolder());
    saveSound(studio);
    const fs::path wav = ffmpeg.exportFolder() / "Demo.wav";
    ASSERT_EQ(studio.audioExportState(), State::finished(wav)) << studio.audioExportState().message;
    EXPECT_TRUE(decodesCleanly(wav));
}

}  // namespace
}  // namespace studio::testing
