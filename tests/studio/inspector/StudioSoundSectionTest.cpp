// The Studio sidebar's sound section and its "Sound Effects" page on a model over fake
// players, offscreen: which level controls a recording shows, what each control writes, that
// none makes an undo step, and that the effect switches render the effects again while their
// volume does not.

#include <gtest/gtest.h>

#include <QLabel>

#include "SoundFileProbe.h"
#include "studio/inspector/StudioSoundEdits.h"
#include "studio/inspector/StudioSoundSection.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio::testing {
namespace {

class SoundSectionTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
        useProbe(m_probe);
    }
    void TearDown() override {
        levels.reset();
        effects.reset();
        StudioModelTest::TearDown();
    }

    RecordingStudioModel& openWith(std::vector<int> channels, const std::string& name) {
        levels.reset();
        effects.reset();
        const fs::path session = makeSession({.audioChannels = std::move(channels)}, name);
        recorder::PointerCaptureFile input;
        input.presses.push_back({.time = 2, .x = 0.5, .y = 0.5});
        writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
        RecordingStudioModel& studio = openLoaded(session);
        advance(1);
        levels = std::make_unique<StudioSoundSection>(studio, ui::InspectorContext{});
        effects = std::make_unique<StudioSoundEffectsPage>(studio, ui::InspectorContext{});
        return studio;
    }

    void addSoundtrack(RecordingStudioModel& studio) {
        const fs::path file = root() / "picked" / "voice-over.wav";
        writeFile(file, "audio 10");
        studio.importReplacementAudio(file);
        settle();
        ASSERT_TRUE(studio.replacementAudio()) << studio.replacementAudioError().value_or("");
    }

    // The level controls on show, in order, or the note.
    std::vector<std::string> shown() const {
        if (levels->levelsCard()->isHidden()) {
            return {levels->note()->isHidden() ? "nothing" : levels->note()->text().toStdString()};
        }
        std::vector<std::string> titles;
        for (const char* title : {"Volume", "Voice", "System sound"})
            if (!levels->slider(title)->parentWidget()->isHidden()) titles.emplace_back(title);
        if (!levels->cleanUpVoice()->parentWidget()->isHidden())
            titles.emplace_back("Clean up voice");
        return titles;
    }

    std::unique_ptr<StudioSoundSection> levels;
    std::unique_ptr<StudioSoundEffectsPage> effects;

private:
    SoundFileProbe m_probe{probe};
};

using Titles = std::vector<std::string>;

TEST_F(SoundSectionTest, TheLevelsFollowTheRecordedTracksAndTheSoundtrack) {
    struct Case {
        const char* name;
        std::vector<int> channels;  // 1: microphone, 2: system sound
        Titles recorded;
        Titles withSoundtrack;
    };
    const Case cases[] = {
        {"microphone and system sound",
         {1, 2},
         {"Volume", "Voice", "System sound", "Clean up voice"},
         {"Volume"}},
        {"microphone only", {1}, {"Volume", "Clean up voice"}, {"Volume"}},
        {"system sound only", {2}, {"Volume"}, {"Volume"}},
        {"no sound", {}, {"This recording has no sound. Add one in Levels and Soundtrack."}, {"Volume"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStudioModel& studio =
            openWith(c.channels, "2025-03-05-14-07-1" + std::to_string(index++));
        EXPECT_EQ(shown(), c.recorded);
        addSoundtrack(studio);
        EXPECT_EQ(shown(), c.withSoundtrack);
        studio.removeReplacementAudio();
        settle();
        EXPECT_EQ(shown(), c.recorded);
    }
}

TEST_F(SoundSectionTest, EachLevelReachesTheModelWithoutAnUndoStep) {
    RecordingStudioModel& studio = openWith({1, 2}, "2025-03-05-14-07-09");
    const std::size_t steps = studio.editUndoManager().undoCount();
    struct Case {
        const char* slider;
        const char* typed;
        double (RecordingStudioModel::*read)() const;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"Volume", "400", &RecordingStudioModel::audioVolume, 1.5, "150%"},  // held to the range
        {"Voice", "200", &RecordingStudioModel::voiceVolume, 2.0, "200%"},
        {"System sound", "35", &RecordingStudioModel::systemVolume, 0.35, "35%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        const std::size_t mixes = screen->installedMixes().size();
        levels->slider(c.slider)->commitTyped(c.typed);
        EXPECT_NEAR((studio.*c.read)(), c.value, 1e-9);
        EXPECT_EQ(levels->slider(c.slider)->readout()->text(), c.text);
        EXPECT_TRUE(studio.hasPendingProjectSave());
        advance(1);
        EXPECT_GE(screen->installedMixes().size(), mixes);
    }
    // The same value again does nothing.
    levels->slider("Volume")->commitTyped("150");
    EXPECT_FALSE(studio.hasPendingProjectSave());

    const bool cleaned = studio.enhancesVoice();
    levels->cleanUpVoice()->control()->click();
    EXPECT_EQ(studio.enhancesVoice(), !cleaned);
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);

    // The model's own changes show.
    studio.setVoiceVolume(0.5);
    EXPECT_EQ(levels->slider("Voice")->readout()->text(), "50%");
    studio.setEnhancesVoice(cleaned);
    EXPECT_EQ(levels->cleanUpVoice()->control()->isOn(), cleaned);
}

TEST(SoundEffectsSummaryTest, NamesTheEffectsThatAreOnInOrder) {
    using E = RecordingSoundEffectsSettings;
    const std::pair<E, const char*> cases[] = {
        {E{}, "Off"},
        {E{.typing = true}, "Typing"},
        {E{.clicks = true, .zooms = true}, "Clicks, Zooms"},
        {E{.clicks = true, .typing = true, .zooms = true}, "Clicks, Typing, Zooms"},
    };
    for (const auto& [settings, summary] : cases) EXPECT_EQ(soundEffectsSummary(settings), summary);
}

TEST_F(SoundSectionTest, EffectSwitchesRenderTheEffectsAgainAndTheirVolumeOnlyChangesTheLevel) {
    RecordingStudioModel& studio = openWith({1, 2}, "2025-03-05-14-07-09");
    studio.setSoundEffects(RecordingSoundEffectsSettings{});
    advance(1);
    const std::size_t steps = studio.editUndoManager().undoCount();
    EXPECT_TRUE(effects->volume()->parentWidget()->isHidden());
    EXPECT_FALSE(effects->effectSwitch("Clicks")->control()->isOn());

    const int renders = renderer.renders;
    effects->effectSwitch("Clicks")->control()->click();
    EXPECT_TRUE(studio.soundEffects().clicks);
    EXPECT_FALSE(effects->volume()->parentWidget()->isHidden());
    advance(1);
    EXPECT_EQ(renderer.renders, renders + 1);
    EXPECT_EQ(soundEffectsSummary(studio.soundEffects()), "Clicks");

    const std::size_t mixes = screen->installedMixes().size();
    effects->volume()->commitTyped("30");
    advance(1);
    EXPECT_NEAR(studio.soundEffects().volume, 0.3, 1e-9);
    EXPECT_TRUE(studio.soundEffects().clicks);
    EXPECT_EQ(renderer.renders, renders + 1);
    EXPECT_GT(screen->installedMixes().size(), mixes);

    effects->effectSwitch("Zooms")->control()->click();
    EXPECT_EQ(soundEffectsSummary(studio.soundEffects()), "Clicks, Zooms");
    effects->effectSwitch("Clicks")->control()->click();
    effects->effectSwitch("Zooms")->control()->click();
    EXPECT_TRUE(effects->volume()->parentWidget()->isHidden());
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);
}

}  // namespace
}  // namespace studio::testing
