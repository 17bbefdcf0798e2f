// The captions section over a model on fakes: its four states, the controls that follow the
// caption style, the save flow through a fake panel, the "Edit" group's two editors, and
// pictures of the whole section in the sidebar, light and dark.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdlib>
#include <mutex>

#include "WidgetInput.h"
#include "foundation/AtomicFile.h"
#include "foundation/SerialQueue.h"
#include "studio/inspector/CaptionSamples.h"
#include "studio/inspector/RoundedScrollBox.h"
#include "studio/inspector/StudioCaptionsEditGroup.h"
#include "studio/inspector/StudioCaptionsSection.h"
#include "studio/inspector/StudioCaptionsSidebarState.h"
#include "studio/inspector/StudioSubtitleRow.h"
#include "studio/inspector/StudioTranscriptEditPanel.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio::testing {
namespace {

using Outcome = std::expected<Transcription, TranscriptionError>;

// "Hi um there." … a 1.5 s pause … "So uh next part." … "The end", on a 10 s recording.
const std::vector<RecordingTranscriptWord> kWords{
    {"Hi ", 0.5, 0.8},   {"um ", 1.0, 1.3},  {"there.", 1.4, 1.9},
    {"So ", 3.4, 3.6},   {"uh ", 3.8, 4.0},  {"next ", 4.1, 4.4},
    {"part.", 4.5, 5.0}, {"The ", 5.2, 5.5}, {"end", 5.6, 6.0},
};
const std::vector<RecordingSubtitleCue> kCues{
    {.start = 0.5, .end = 1.9, .text = "Hi um there."},
    {.start = 3.4, .end = 5.0, .text = "So uh next part."},
    {.start = 5.2, .end = 6.0, .text = "The end"},
};

recorder::CaptureManifest withMicrophone() {
    recorder::CaptureManifest manifest;
    manifest.duration = 10;
    manifest.pixelWidth = 1920;
    manifest.pixelHeight = 1080;
    manifest.includesMicrophone = true;
    return manifest;
}

class CaptionsSectionTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }
    void TearDown() override {
        section.reset();
        model.reset();
        m_speech.drain();
        StudioModelTest::TearDown();
    }

    // A loaded model whose transcriber answers from `answer` on its own queue.
    RecordingStudioModel& openStudio(
        std::optional<recorder::CaptureManifest> manifest = withMicrophone()) {
        const fs::path url = makeSession({.manifest = std::move(manifest)});
        StudioModelServices made = services();
        made.speechQueue = &m_speech;
        made.transcribe = [this](const fs::path&, const std::optional<std::string>& language,
                                 const std::function<bool()>&) {
            const std::lock_guard lock(m_mutex);
            languages.push_back(language);
            return answer();
        };
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        screen->setFileDuration(url / "screen.mov", 10);
        model =
            std::make_unique<RecordingStudioModel>(url, std::move(made), std::move(screenPlayer),
                                                   std::make_unique<platform::FakeMoviePlayer>());
        model->load();
        settleSpeech();
        EXPECT_TRUE(model->isLoaded());
        return *model;
    }
    void settleSpeech() {
        m_speech.drain();
        settle();
    }
    RecordingStudioModel& withCaptions() {
        RecordingStudioModel& studio = openStudio();
        studio.applyTranscription(kWords, kCues);
        settle();
        return studio;
    }

    StudioCaptionsServices captionServices() {
        StudioCaptionsServices made{defaults()};
        made.languages = [](std::function<void(std::vector<std::string>)> done) {
            done({"en-US"});
        };
        made.chooseCaptionsFile = [this](const std::string& name, RecordingCaptionFile) {
            proposedNames.push_back(name);
            return chosenFile;
        };
        made.revealFile = [this](const fs::path& file) { revealed.push_back(file); };
        made.beep = [this] { ++beeps; };
        made.loadPosterFrame = [](const fs::path&, std::function<void(QImage)> done) {
            QImage still(480, 270, QImage::Format_RGB32);
            still.fill(QColor(40, 90, 140));
            done(still);
        };
        return made;
    }

    // The section as the sidebar builds it (card groups, the panel's open page), or alone.
    StudioCaptionsSection& makeSection() {
        ui::InspectorContext context;
        context.groupsAsCards = true;
        context.sectionTitle = "Captions";
        context.panel = &panel;
        section =
            std::make_unique<StudioCaptionsSection>(*model, captionServices(), state, context);
        section->resize(360, 1400);
        section->show();
        return *section;
    }

    std::function<Outcome()> answer = [] { return Outcome(Transcription{kWords, kCues}); };
    std::vector<std::optional<std::string>> languages;
    std::optional<fs::path> chosenFile;
    std::vector<std::string> proposedNames;
    std::vector<fs::path> revealed;
    int beeps = 0;
    ui::InspectorPanelState panel;
    StudioCaptionsSidebarState state;
    std::unique_ptr<StudioCaptionsSection> section;

private:
    std::mutex m_mutex;
    foundation::SerialQueue m_speech{"captions-section-test-speech"};
};

TEST_F(CaptionsSectionTest, StatesFollowTheTranscription) {
    openStudio();
    StudioCaptionsSection& captions = makeSection();
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::empty);
    ASSERT_NE(captions.makeCaptionsButton(), nullptr);
    EXPECT_EQ(panel.headerAccessory(), captions.showSwitch())
        << "the panel header holds the switch";
    EXPECT_TRUE(captions.showSwitch()->isHidden()) << "only the full section shows it";

    defaults().setString("recordingStudio.captionLanguage", "en-US");
    clickWidget(captions.makeCaptionsButton());
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::transcribing);
    settleSpeech();
    EXPECT_EQ(languages, std::vector<std::optional<std::string>>{"en-US"})
        << "the language stored at that moment";
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::full);
    EXPECT_TRUE(captions.showSwitch()->isOn());

    // "Listen Again" runs while captions exist; its failure replaces them on screen.
    answer = [] { return Outcome(std::unexpected(TranscriptionError::noSpeechDetected)); };
    clickWidget(captions.listenAgainButton());
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::transcribing);
    settleSpeech();
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::failed);
    EXPECT_EQ(captions.failureLabel()->text(), "No speech was detected in the narration.");
    answer = [] { return Outcome(Transcription{kWords, kCues}); };
    clickWidget(captions.tryAgainButton());
    settleSpeech();
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::full);

    // "Remove" goes straight back to the empty state and leaves "Show captions" alone.
    model->setShowsSubtitles(false);
    clickWidget(captions.removeButton());
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::empty);
    EXPECT_FALSE(model->showsSubtitles());
    EXPECT_TRUE(model->subtitleCues().empty());
}

TEST_F(CaptionsSectionTest, WithoutAMicrophoneNothingOffersTranscription) {
    openStudio(std::nullopt);
    StudioCaptionsSection& captions = makeSection();
    EXPECT_EQ(captions.makeCaptionsButton(), nullptr);
    EXPECT_TRUE(captions.findChildren<CaptionLanguagePicker*>().isEmpty());
    model->applyTranscription({}, kCues);  // captions from before, without timed words
    settle();
    EXPECT_FALSE(captions.listenAgainButton()->isVisibleTo(&captions));
    state.setCaptionsMode(StudioCaptionsMode::cut);
    EXPECT_EQ(captions.editGroup()->transcriptPanel(), nullptr);
    EXPECT_FALSE(captions.editGroup()->listenAgainButton()->isVisibleTo(&captions));
}

TEST_F(CaptionsSectionTest, HidingCaptionsDisablesOnlyTheLookControls) {
    withCaptions();
    StudioCaptionsSection& captions = makeSection();
    captions.showSwitch()->click();
    EXPECT_FALSE(model->showsSubtitles());
    EXPECT_FALSE(captions.styleBlock()->isEnabled());
    EXPECT_FALSE(captions.lookBlock()->isEnabled());
    EXPECT_FALSE(captions.textCard()->isEnabled());
    EXPECT_TRUE(captions.saveButton()->isEnabled());
    EXPECT_TRUE(captions.removeButton()->isEnabled());
    EXPECT_TRUE(captions.editGroup()->isEnabled());
}

TEST_F(CaptionsSectionTest, TextControlsReadAndWriteTheStyle) {
    withCaptions();
    SubtitleBarStyle style = model->subtitleStyle();
    style.verticalPosition = 0.5004;
    model->setSubtitleStyle(style);
    StudioCaptionsSection& captions = makeSection();
    EXPECT_EQ(captions.positionRow()->chips()->selected(), 1) << "0.5004 reads as Middle";
    captions.positionRow()->chips()->onSelect(0);
    EXPECT_EQ(model->subtitleStyle().verticalPosition, 0.1);
    EXPECT_EQ(captions.positionRow()->chips()->selected(), 0);

    captions.fontMenu()->setCurrentIndex(2);
    emit captions.fontMenu()->activated(2);
    EXPECT_EQ(model->subtitleStyle().font, SubtitleFont::serif);
    captions.sizeSlider()->commitTyped("1.24");
    EXPECT_NEAR(model->subtitleStyle().fontScale, 1.24, 1e-9);
    EXPECT_EQ(captions.sizeSlider()->readout()->text(), "1.2\u00d7");

    // Pop, then Classic: the switch reads off and the colour row goes until it is turned on.
    const auto tile = [&](SubtitlePreset preset) {
        for (CaptionPresetTile* t : captions.presetTiles())
            if (t->preset() == preset) return t;
        return static_cast<CaptionPresetTile*>(nullptr);
    };
    clickWidget(tile(SubtitlePreset::pop));
    EXPECT_EQ(model->subtitleStyle().font, SubtitleFont::rounded);
    EXPECT_TRUE(captions.highlightRow()->isVisibleTo(&captions));
    EXPECT_FALSE(captions.wordSwitch()->isVisibleTo(&captions));
    clickWidget(tile(SubtitlePreset::classic));
    EXPECT_TRUE(tile(SubtitlePreset::classic)->isSelected());
    EXPECT_FALSE(captions.wordSwitch()->control()->isOn());
    EXPECT_FALSE(captions.highlightRow()->isVisibleTo(&captions));
    captions.wordSwitch()->control()->click();
    EXPECT_TRUE(model->subtitleStyle().highlightsSpokenWord);
    EXPECT_EQ(captions.highlightTitle()->text(), "Word colour");
    clickWidget(tile(SubtitlePreset::highlight));
    EXPECT_EQ(captions.highlightTitle()->text(), "Pill colour");
    clickWidget(tile(SubtitlePreset::minimal));
    EXPECT_FALSE(captions.highlightRow()->isVisibleTo(&captions));
    EXPECT_FALSE(captions.wordSwitch()->isVisibleTo(&captions));

    for (CaptionLookCard* card : captions.lookCards()) {
        if (card->look() != SubtitleLook::cinema) continue;
        clickWidget(card);
        EXPECT_TRUE(card->isSelected());
    }
    EXPECT_EQ(model->subtitleStyle().look, SubtitleLook::cinema);
    EXPECT_EQ(model->editUndoManager().undoCount(), 0u) << "style controls make no undo step";
}

TEST_F(CaptionsSectionTest, CaptionsWithoutTimedWordsShowTheNoteForWordStyles) {
    openStudio();
    model->applyTranscription({}, kCues);
    settle();
    StudioCaptionsSection& captions = makeSection();
    EXPECT_FALSE(captions.styleNote()->isVisibleTo(&captions));
    EXPECT_FALSE(captions.wordSwitch()->isVisibleTo(&captions));
    SubtitleBarStyle style = model->subtitleStyle();
    style.preset = SubtitlePreset::karaoke;
    model->setSubtitleStyle(style);
    EXPECT_TRUE(captions.styleNote()->isVisibleTo(&captions));
    EXPECT_FALSE(captions.highlightRow()->isVisibleTo(&captions));
}

TEST_F(CaptionsSectionTest, SavingWritesTheEditedTimesAndRevealsTheFile) {
    withCaptions();
    model->cutSourceRanges(std::vector<TimeRange>{{2.0, 3.0}}, "Cut Words");
    settle();
    StudioCaptionsSection& captions = makeSection();

    captions.chooseAndSaveCaptionsFile(RecordingCaptionFile::srt);  // cancelled
    EXPECT_TRUE(revealed.empty());
    EXPECT_EQ(proposedNames, std::vector<std::string>{model->title() + ".srt"});

    chosenFile = root() / "out" / "captions.srt";
    fs::create_directories(chosenFile->parent_path());
    captions.chooseAndSaveCaptionsFile(RecordingCaptionFile::srt);
    ASSERT_EQ(revealed, std::vector<fs::path>{*chosenFile});
    const auto text = foundation::readFile(*chosenFile);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, captionFileText(model->subtitleCues(), model->clipTimeline(),
                                     RecordingCaptionFile::srt));
    EXPECT_NE(text->find("00:00:02,400 --> 00:00:04,000"), std::string::npos) << *text;

    const auto cues = model->subtitleCues();
    chosenFile = root() / "missing" / "captions.vtt";
    captions.chooseAndSaveCaptionsFile(RecordingCaptionFile::vtt);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(captions.saveError()->isVisibleTo(&captions)) << "said where the user looks, too";
    EXPECT_TRUE(captions.saveError()->text().startsWith("Couldn't save the captions file. "))
        << captions.saveError()->text().toStdString();
    EXPECT_GT(captions.saveError()->text().size(), 33) << "the reason follows";
    EXPECT_EQ(revealed.size(), 1u);
    EXPECT_EQ(model->subtitleCues(), cues);
    EXPECT_FALSE(fs::exists(*chosenFile));
}

// The proposed name is a file name: a "/" in the title never makes a folder.
TEST(CaptionsFileNameTest, TheTitleBecomesAPlainFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"My recording", "My recording.srt"},
        {"Q1/Q2 review", "Q1-Q2 review.srt"},
        {"../up", "Captions..-up.srt"},  // never a hidden file, never a way up
        {"", "Captions.srt"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(captionsFileName(title, RecordingCaptionFile::srt), name) << title;
    EXPECT_EQ(captionsFileName("Demo", RecordingCaptionFile::vtt), "Demo.vtt");
}

TEST_F(CaptionsSectionTest, LanguagePageOpensInThePanel) {
    withCaptions();
    StudioCaptionsSection& captions = makeSection();
    EXPECT_TRUE(captions.languagePageRow()->isVisible());
    EXPECT_FALSE(captions.languagePage()->isVisible());
    clickWidget(captions.languagePageRow());
    EXPECT_EQ(panel.openPage(), std::optional<std::string>("captions.language"));
    EXPECT_TRUE(captions.languagePage()->isVisible());
    EXPECT_FALSE(captions.editGroup()->isVisible()) << "groups step aside for the page";
}

// "Listen Again" and "Remove" stand on the Language page; what they lead to shows on the
// section, never behind the open page.
TEST_F(CaptionsSectionTest, LanguagePageButtonsShowTheirStateOnTheSection) {
    withCaptions();
    StudioCaptionsSection& captions = makeSection();
    clickWidget(captions.languagePageRow());
    ASSERT_TRUE(captions.listenAgainButton()->isVisible());
    answer = [] { return Outcome(std::unexpected(TranscriptionError::noSpeechDetected)); };
    clickWidget(captions.listenAgainButton());
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::transcribing);
    EXPECT_EQ(panel.openPage(), std::nullopt) << "the page closed";
    const auto shownText = [&](const QString& text) {
        for (const QLabel* label : captions.findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisible()) return true;
        }
        return false;
    };
    EXPECT_TRUE(shownText(QStringLiteral("Listening to your narration\u2026")));
    settleSpeech();
    ASSERT_NE(captions.tryAgainButton(), nullptr);
    EXPECT_TRUE(captions.failureLabel()->isVisible());
    EXPECT_TRUE(captions.tryAgainButton()->isVisible());

    answer = [] { return Outcome(Transcription{kWords, kCues}); };
    clickWidget(captions.tryAgainButton());
    settleSpeech();
    clickWidget(captions.languagePageRow());
    clickWidget(captions.removeButton());
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::empty);
    EXPECT_EQ(panel.openPage(), std::nullopt);
    ASSERT_NE(captions.makeCaptionsButton(), nullptr);
    EXPECT_TRUE(captions.makeCaptionsButton()->isVisible());
}

// The Language page says how to read another language, and shows where the models go.
TEST_F(CaptionsSectionTest, TheLanguagePageSaysHowToAddALanguage) {
    withCaptions();
    StudioCaptionsServices made = captionServices();
    made.speechModelFolder = root() / "Speech Models";
    ui::InspectorContext context;
    context.groupsAsCards = true;
    context.sectionTitle = "Captions";
    context.panel = &panel;
    section = std::make_unique<StudioCaptionsSection>(*model, std::move(made), state, context);
    section->resize(360, 1400);
    section->show();
    clickWidget(section->languagePageRow());
    ASSERT_NE(section->languageNote(), nullptr);
    EXPECT_TRUE(section->languageNote()->isVisible());
    EXPECT_TRUE(section->languageNote()->text().contains("Speech Models folder"));
    clickWidget(section->speechModelsButton());
    EXPECT_TRUE(fs::is_directory(root() / "Speech Models"));
    EXPECT_EQ(revealed, std::vector<fs::path>{root() / "Speech Models"});
}

TEST_F(CaptionsSectionTest, LinesAndCutByText) {
    withCaptions();
    StudioCaptionsSection& captions = makeSection();
    StudioCaptionsEditGroup* edit = captions.editGroup();
    ASSERT_EQ(edit->rows().size(), 3u);
    EXPECT_EQ(edit->dividerCount(), 2);

    edit->modePicker()->onSelect(1);
    EXPECT_EQ(state.captionsMode(), StudioCaptionsMode::cut);
    edit = captions.editGroup();
    ASSERT_NE(edit->transcriptPanel(), nullptr);
    EXPECT_EQ(edit->fillerButton()->text(), "Cut 2 Filler Words");
    EXPECT_EQ(edit->pauseButton()->text(), "Cut 2 Pauses");  // 1.9 → 3.4, and after "end"

    clickWidget(edit->fillerButton());
    settle();
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Remove Filler Words");
    EXPECT_FALSE(edit->fillerButton()->isVisibleTo(&captions));
    EXPECT_TRUE(edit->pauseButton()->isVisibleTo(&captions)) << "pauses count apart from fillers";
    model->undo();
    settle();
    EXPECT_TRUE(edit->fillerButton()->isVisibleTo(&captions));
    EXPECT_EQ(edit->fillerButton()->text(), "Cut 2 Filler Words");

    // The mode is the sidebar's: a section built again shows the same editor.
    section.reset();
    StudioCaptionsSection& again = makeSection();
    EXPECT_NE(again.editGroup()->transcriptPanel(), nullptr);
}

TEST_F(CaptionsSectionTest, OneLineHasNoDividerAndEditedTextStaysInItsRow) {
    openStudio();
    model->applyTranscription(kWords, {kCues[0]});
    settle();
    StudioCaptionsSection& captions = makeSection();
    StudioCaptionsEditGroup* edit = captions.editGroup();
    ASSERT_EQ(edit->rows().size(), 1u);
    EXPECT_EQ(edit->dividerCount(), 0);
    StudioSubtitleRow* row = edit->rows()[0];
    row->textField()->setPlainText("Hello there.");
    EXPECT_EQ(model->subtitleCues()[0].text, "Hello there.");
    EXPECT_EQ(edit->rows()[0], row) << "an edit updates the row in place";
}

// Emptying the only line keeps the line on screen to be typed again, and the words stay.
TEST_F(CaptionsSectionTest, EmptyingTheOnlyLineKeepsItsRow) {
    openStudio();
    model->applyTranscription(kWords, {kCues[0]});
    settle();
    StudioCaptionsSection& captions = makeSection();
    StudioSubtitleRow* row = captions.editGroup()->rows()[0];
    row->textField()->setPlainText("");
    settle();
    EXPECT_EQ(captions.shownState(), StudioCaptionsSectionState::full);
    ASSERT_EQ(captions.editGroup()->rows().size(), 1u);
    EXPECT_EQ(captions.editGroup()->rows()[0], row) << "the row being edited stays";
    EXPECT_TRUE(model->subtitleTimeline().cues().empty()) << "an empty line shows no caption";
    row->textField()->setPlainText("Hi there.");
    EXPECT_EQ(model->subtitleTimeline().cues().size(), 1u);
    EXPECT_EQ(model->subtitleCues()[0].text, "Hi there.");
}

// Forty short lines: more than the list shows at once.
std::vector<RecordingSubtitleCue> manyLines() {
    std::vector<RecordingSubtitleCue> cues;
    for (int i = 0; i < 40; ++i) {
        cues.push_back(
            {.start = 0.25 * i, .end = 0.25 * i + 0.2, .text = "Line " + std::to_string(i + 1)});
    }
    return cues;
}

TEST_F(CaptionsSectionTest, TheLineListFollowsThePlayheadOnlyWhilePlaying) {
    ui::setEditorReduceMotion(true);  // the scroll lands at once
    openStudio();
    model->applyTranscription(kWords, manyLines());
    settle();
    StudioCaptionsSection& captions = makeSection();
    QScrollArea* list = captions.editGroup()->lineList();
    QApplication::processEvents();
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);

    model->seek(8.0);  // paused: the row lights up, the list stays
    settle();
    EXPECT_TRUE(captions.editGroup()->rows()[32]->isActive());
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);

    model->seek(1.0);
    screen->completeSeeks();
    settle();
    model->play();
    screen->advance(5.05);
    settle();
    ASSERT_TRUE(model->isPlaying());
    StudioSubtitleRow* active = captions.editGroup()->rows()[24];
    ASSERT_TRUE(active->isActive()) << model->currentTime();
    const int centre = active->geometry().center().y() - list->verticalScrollBar()->value();
    EXPECT_NEAR(centre, list->viewport()->height() / 2, 2) << "the spoken line sits in the middle";
    ui::setEditorReduceMotion(false);
}

// Pictures of the section in the sidebar for review: KC_SHOTS names the folder, else they go
// to the test's temporary folder.
TEST_F(CaptionsSectionTest, PicturesLightAndDark) {
    withCaptions();
    model->seek(3.5);
    settle();
    const char* shots = std::getenv("KC_SHOTS");
    const fs::path folder = shots ? fs::path(shots) : root() / "shots";
    fs::create_directories(folder);
    const auto picture = [&](const std::string& name, ui::Appearance appearance,
                             std::optional<std::string> page) {
        ui::setAppAppearance(appearance);
        QApplication::setPalette(ui::applicationPalette(appearance));
        StudioCaptionsServices services = captionServices();
        ui::EditorSidebar sidebar(
            {{"captions", "Captions", "captions.bubble"}}, "captions", true,
            [&](const ui::EditorSidebar::Section&, const ui::InspectorContext& context) {
                return new StudioCaptionsSection(*model, services, state, context);
            });
        sidebar.resize(388, 1500);
        sidebar.show();
        if (page) sidebar.panelState().setOpenPage(page);
        QApplication::processEvents();
        const QImage image = sidebar.grab().toImage();
        const std::string suffix = appearance == ui::Appearance::dark ? "-dark.png" : "-light.png";
        EXPECT_TRUE(image.save(QString::fromStdString((folder / (name + suffix)).string())));
        EXPECT_EQ(image.width(), 388);
    };
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        state.setCaptionsMode(StudioCaptionsMode::lines);
        picture("captions-lines", appearance, std::nullopt);
        state.setCaptionsMode(StudioCaptionsMode::cut);
        picture("captions-cut", appearance, std::nullopt);
        picture("captions-language", appearance, "captions.language");
    }
    model->clearCaptions();
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        picture("captions-empty", appearance, std::nullopt);
    }
    ui::setAppAppearance(ui::Appearance::light);
    QApplication::setPalette(ui::applicationPalette(ui::Appearance::light));
}

}  // namespace
}  // namespace studio::testing
