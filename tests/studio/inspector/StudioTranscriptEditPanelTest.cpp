// The cut-by-text editor and the caption line rows over a loaded model on fakes: the selection
// rules, cuts that reach the model as one undo step, and rows of lines that were cut away.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "WidgetInput.h"
#include "studio/inspector/RoundedScrollBox.h"
#include "studio/inspector/StudioSubtitleRow.h"
#include "studio/inspector/StudioTranscriptEditPanel.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"

namespace studio::testing {
namespace {

using Fill = StudioTranscriptWordView::Fill;

TEST(TranscriptSelectionTest, ClicksAndShiftClicks) {
    struct Case {
        const char* name;
        std::optional<TranscriptSelection> current;
        std::size_t index;
        bool shift;
        TranscriptTap tap;
    };
    const std::vector<Case> cases{
        {"a click selects the word and jumps", std::nullopt, 5, false, {{5, 5}, true}},
        {"a click replaces a stretch", TranscriptSelection{2, 5}, 7, false, {{7, 7}, true}},
        {"shift-click before stretches back, playhead stays",
         TranscriptSelection{5, 5},
         2,
         true,
         {{2, 5}, false}},
        {"shift-click after stretches on", TranscriptSelection{2, 5}, 8, true, {{2, 8}, false}},
        {"shift-click inside keeps the stretch",
         TranscriptSelection{2, 5},
         3,
         true,
         {{2, 5}, false}},
        {"shift-click with nothing selected is a plain click",
         std::nullopt,
         4,
         true,
         {{4, 4}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tapTranscriptWord(c.current, c.index, c.shift), c.tap);
    }
}

TEST(TranscriptSelectionTest, ChipFillFirstMatchWins) {
    struct Case {
        StudioTranscriptWordView::State state;
        Fill fill;
    };
    const std::vector<Case> cases{
        {{.isSelected = true, .isActive = true, .isFiller = true}, Fill::selected},
        {{.isSelected = true, .isCut = true}, Fill::selectedCut},
        {{.isActive = true, .isFiller = true}, Fill::active},
        {{.isActive = true, .isCut = true, .isFiller = true}, Fill::none},
        {{.isFiller = true}, Fill::filler},
        {{}, Fill::none},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(StudioTranscriptWordView::fillFor(cases[i].state), cases[i].fill) << i;
}

// Eight words, one a filler, with gaps between them, on a 10 s recording.
const std::vector<RecordingTranscriptWord> kPanelWords{
    {"Hello ", 0.5, 0.9}, {"and ", 1.1, 1.3}, {"um ", 1.5, 1.8},  {"welcome ", 2.0, 2.5},
    {"to ", 2.7, 2.9},    {"the ", 3.1, 3.3}, {"new ", 3.5, 3.8}, {"studio.", 4.0, 4.6},
};

class TranscriptPanelTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
        RecordingStudioModel& studio = openLoaded(makeSession());
        studio.applyTranscription(
            kPanelWords, {RecordingSubtitleCue{.start = 0.5, .end = 2.5, .text = "Hello and um welcome"},
                     RecordingSubtitleCue{.start = 2.7, .end = 4.6, .text = "to the new studio."}});
        settle();
        panel = std::make_unique<StudioTranscriptEditPanel>(studio);
        panel->resize(300, 200);
        panel->show();
    }
    void TearDown() override {
        panel.reset();
        StudioModelTest::TearDown();
    }
    void click(std::size_t index, Qt::KeyboardModifiers modifiers = {}) {
        clickWidget(panel->chip(index), modifiers);
    }

    std::unique_ptr<StudioTranscriptEditPanel> panel;
};

TEST_F(TranscriptPanelTest, ShiftClickStretchesAndTheCutIsOneUndoStep) {
    ASSERT_EQ(panel->chipCount(), kPanelWords.size());
    EXPECT_EQ(panel->chip(3)->state().text, "welcome");
    EXPECT_EQ(panel->chip(2)->fill(), Fill::filler);
    EXPECT_FALSE(panel->selectionBar()->isVisibleTo(panel.get()));

    click(5);
    const double atWordFive = model->currentTime();
    EXPECT_NEAR(atWordFive, 3.1, 1e-6);
    EXPECT_EQ(panel->cutButton()->text(), "Cut Word");
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(panel->selection(), (TranscriptSelection{2, 5}));
    EXPECT_EQ(panel->cutButton()->text(), "Cut 4 Words");
    EXPECT_TRUE(panel->selectionBar()->isVisibleTo(panel.get()));
    EXPECT_EQ(model->currentTime(), atWordFive) << "a shift-click leaves the playhead";
    EXPECT_EQ(panel->chip(4)->fill(), Fill::selected);

    const std::size_t steps = model->editUndoManager().undoCount();
    clickWidget(panel->cutButton());
    settle();
    EXPECT_EQ(model->editUndoManager().undoCount(), steps + 1);
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Cut Words");
    EXPECT_FALSE(panel->selection());
    ASSERT_EQ(panel->chipCount(), kPanelWords.size()) << "cut words stay listed";
    for (std::size_t i = 0; i < kPanelWords.size(); ++i)
        EXPECT_EQ(panel->chip(i)->state().isCut, i >= 2 && i <= 5) << i;
    EXPECT_EQ(panel->chip(2)->fill(), Fill::none) << "a cut filler is no longer marked";

    model->undo();
    settle();
    for (std::size_t i = 0; i < kPanelWords.size(); ++i)
        EXPECT_FALSE(panel->chip(i)->state().isCut) << i;
}

TEST_F(TranscriptPanelTest, DeleteCutsOneWordAndEscapeOnlyClears) {
    const std::size_t steps = model->editUndoManager().undoCount();
    panel->setFocus();
    pressKey(panel.get(), Qt::Key_Delete);
    pressKey(panel.get(), Qt::Key_Escape);
    EXPECT_EQ(model->editUndoManager().undoCount(), steps) << "nothing selected, nothing cut";

    click(6);
    pressKey(panel.get(), Qt::Key_Escape);
    EXPECT_FALSE(panel->selection());
    EXPECT_EQ(model->editUndoManager().undoCount(), steps);

    click(6);
    pressKey(panel.get(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Cut Word");
    EXPECT_TRUE(panel->chip(6)->state().isCut);
    click(6);
    EXPECT_EQ(panel->chip(6)->fill(), Fill::selectedCut);
}

TEST_F(TranscriptPanelTest, ClearButtonDropsTheSelection) {
    click(1);
    click(3, Qt::ShiftModifier);
    clickWidget(panel->clearButton());
    EXPECT_FALSE(panel->selection());
    EXPECT_FALSE(panel->selectionBar()->isVisibleTo(panel.get()));
}

TEST_F(TranscriptPanelTest, WhilePlayingTheBoxFollowsTheSpokenWordUnlessWordsAreSelected) {
    ui::setEditorReduceMotion(true);  // the scroll lands at once
    std::vector<RecordingTranscriptWord> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({"word" + std::to_string(i) + " ", 0.05 * i, 0.05 * i + 0.04});
    model->applyTranscription(many, {RecordingSubtitleCue{.start = 0, .end = 10, .text = "words"}});
    settle();
    panel->resize(200, 300);
    QApplication::processEvents();
    QScrollBar* bar = panel->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the words scroll";
    EXPECT_LE(panel->scrollArea()->height(), 260);

    model->play();
    screen->advance(6.0);
    settle();
    ASSERT_TRUE(model->isPlaying());
    const int followed = bar->value();
    EXPECT_GT(followed, 0);

    panel->tapWord(3, Qt::ShiftModifier);  // no selection yet: selects word 3 and pauses
    model->play();
    screen->advance(2.0);
    settle();
    EXPECT_EQ(bar->value(), followed) << "a selection keeps the box where it is";
    ui::setEditorReduceMotion(false);
}

TEST_F(TranscriptPanelTest, RowOfALineCutAwayShowsNoTimeAndEditsWithoutUndo) {
    const RecordingSubtitleCue first = model->subtitleCues()[0];
    StudioSubtitleRow row(*model, first, false);
    EXPECT_EQ(row.timeButton()->text(), "0:01");  // 0.5 s rounds half away from zero
    EXPECT_TRUE(row.timeButton()->isEnabled());
    EXPECT_EQ(row.timeButton()->toolTip(), "Jump to this subtitle");

    model->cutSourceRanges(std::vector<TimeRange>{{0.2, 2.6}}, "Cut Words");
    settle();
    row.refreshTime();
    EXPECT_EQ(row.timeButton()->text(), "\u2013:\u2013\u2013");
    EXPECT_FALSE(row.timeButton()->isEnabled());
    EXPECT_EQ(row.timeButton()->toolTip(), "This subtitle's audio was cut out");
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(row.graphicsEffect());
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.5);

    const std::size_t steps = model->editUndoManager().undoCount();
    int changes = 0;
    QObject::connect(model.get(), &RecordingStudioModel::propertyChanged, &row, [&] { ++changes; });
    row.textField()->setPlainText(row.textField()->toPlainText());
    EXPECT_EQ(changes, 0) << "the same text changes nothing";
    row.textField()->setPlainText("Hi and welcome");
    EXPECT_EQ(model->subtitleCues()[0].text, "Hi and welcome");
    EXPECT_EQ(model->editUndoManager().undoCount(), steps);
}

// The chips read as running text a size below the rows' own, the times smaller still in digits
// of one width.
TEST_F(TranscriptPanelTest, ChipsAndLineTimesUseTheirTypeSizes) {
    const QFont word = panel->chip(0)->font();
    EXPECT_DOUBLE_EQ(ui::interfaceSize(word), 11.5);
    EXPECT_EQ(word.weight(), QFont::Normal);

    StudioSubtitleRow row(*model, model->subtitleCues()[0], false);
    const QFont time = row.timeButton()->font();
    EXPECT_DOUBLE_EQ(ui::interfaceSize(time), 10.5);
    EXPECT_EQ(time.weight(), QFont::Medium);
}

}  // namespace
}  // namespace studio::testing
