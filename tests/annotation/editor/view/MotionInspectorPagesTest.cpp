// The Motion inspector's pages, the Motion canvas bar and the export card over a real Motion
// session on fakes: what they show of the session and what each control asks of it, and
// reference pictures of the Shots and Movement pages in light and dark.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>

#include "annotation/editor/view/MotionCanvasBar.h"
#include "annotation/editor/view/MotionCardTiles.h"
#include "annotation/editor/view/MotionExportCard.h"
#include "annotation/editor/view/MotionInspector.h"
#include "annotation/editor/view/MotionMovementPage.h"
#include "annotation/editor/view/MotionMusicPage.h"
#include "annotation/editor/view/MotionScenesPage.h"
#include "annotation/editor/view/MotionShotRow.h"
#include "annotation/editor/view/MotionShotThumbnail.h"
#include "annotation/editor/view/MotionShotsPage.h"
#include "annotation/editor/view/PanelButtons.h"
#include "annotation/editor/view/ScreenshotCanvasBar.h"
#include "annotation/editor/view/ScreenshotEditorLayout.h"
#include "annotation/editor/view/TiltPresetTile.h"
#include "annotation/editor/view/tool/HostToolPage.h"
#include "foundation/Clock.h"
#include "motion/session/MotionSessionFixture.h"
#include "platform/fake/FakeMovieWriter.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieSoundReader.h"
#include "support/GoldenImage.h"
#include "support/QtTestApplication.h"
#include "support/WidgetHover.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"
#include "ui/widgets/RollingText.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"

namespace annotation {
namespace {

using motion::MotionCard;
using motion::MotionPlan;
using motion::MotionProperty;

// A session over a picture in Motion mode, paused, with an export that waits until cancelled.
class MotionPagesTest : public motion::MotionSessionTest {
protected:
    motion::ScreenshotMotionServices services() override {
        motion::ScreenshotMotionServices made = MotionSessionTest::services();
        made.codec = &m_codec;
        made.writers = &m_writers;
        made.movies = &m_ffmpegMovies;
        made.sound = &m_ffmpegSound;
        made.audioFiles = &m_audioFiles;
        made.exportFolder = [this] { return root() / "Exports"; };
        made.history = m_history.get();
        return made;
    }
    void SetUp() override {
        testing_support::ensureApplication();  // widgets: before the fixture's application
        MotionSessionTest::SetUp();
        m_writers.makeWriter = [](const platform::MovieWriterSettings&) {
            auto log = std::make_shared<platform::FakeMovieWriter::Log>();
            log->ready = false;  // never ready: the export runs until it is cancelled
            return std::make_unique<platform::FakeMovieWriter>(log);
        };
        openPicture();
        m_session->attach(*m_model);
        deliver();
        m_session->pause();
    }
    void TearDown() override {
        m_session->cancelExport();
        MotionSessionTest::TearDown();
    }
    // The plan written whole, nothing selected, the playhead at 0.
    void usePlan(MotionPlan plan) {
        m_session->setPlan(std::move(plan));
        m_session->setSelectedShotID(std::nullopt);
        m_session->seek(0);
        m_session->setSelectedShotID(std::nullopt);
    }
    static ui::InspectorContext context() { return {}; }

    platform::FakeMovieWriterFactory m_writers;
    platform::FfmpegMovieReader m_ffmpegMovies;
    platform::FfmpegMovieSoundReader m_ffmpegSound;
    platform::FfmpegAudioFileWriterFactory m_audioFiles;
};

void press(QWidget* widget, QPointF at, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
    QApplication::sendEvent(widget, &event);
}

// --- Shots ---------------------------------------------------------------------------------

TEST_F(MotionPagesTest, AnEmptyPlanShowsNoShotsAndAddMakesTheFirst) {
    MotionPlan empty;
    usePlan(empty);
    MotionShotsPage page(*m_session, {}, context());
    EXPECT_EQ(page.summary()->text(), QString::fromUtf8("0 · 0.0s"));
    EXPECT_TRUE(page.rows().empty());
    EXPECT_FALSE(page.controls()->isVisibleTo(&page));
    EXPECT_EQ(page.addButton()->symbol(), "plus");

    page.addButton()->click();
    ASSERT_EQ(page.rows().size(), 1u);
    const motion::MotionShot& added = m_session->plan().shots.front();
    EXPECT_EQ(added.focus, (UnitPoint{0.5, 0.5}));
    EXPECT_EQ(added.zoom, 1.6);
    EXPECT_EQ(added.angle, TiltPreset::left);
    EXPECT_EQ(added.hold, 1.4);
    EXPECT_EQ(m_session->selectedShotID(), added.id);
    EXPECT_TRUE(page.controls()->isVisibleTo(&page));
    EXPECT_TRUE(page.rows().front()->fields().isSelected);
}

TEST_F(MotionPagesTest, RowsShowTheHoldsAndMovesTheFilmReallyUses) {
    struct Case {
        std::optional<double> beat;
        motion::MotionPace pace;
        double hold;
        const char* shownHold;
        const char* shownGlide;
    } const kCases[] = {
        {std::nullopt, motion::MotionPace::quick, 0.05, "0.1s", "0.7s glide"},
        {0.5, motion::MotionPace::quick, 1.4, "1.5s", "0.5s glide"},
        {2.0, motion::MotionPace::quick, 1.4, "2.0s", "2.0s glide"},
        {std::nullopt, motion::MotionPace::slow, 1.4, "1.4s", "1.5s glide"},
    };
    for (const Case& c : kCases) {
        MotionPlan plan = plainPlan({c.hold, 1.0, 1.0, 1.0});
        plan.beat = c.beat;
        plan.pace = c.pace;
        usePlan(plan);
        MotionShotsPage page(*m_session, {}, context());
        ASSERT_EQ(page.rows().size(), 4u);
        ASSERT_EQ(page.glides().size(), 3u);
        EXPECT_EQ(page.rows().front()->holdText(), c.shownHold) << c.shownHold;
        EXPECT_EQ(page.glides().front()->text(), c.shownGlide) << c.shownGlide;
        EXPECT_TRUE(page.rows().front()->fields().isFirst);
        EXPECT_FALSE(page.rows()[1]->fields().isFirst || page.rows()[1]->fields().isLast);
        EXPECT_TRUE(page.rows().back()->fields().isLast);
    }
}

TEST_F(MotionPagesTest, SelectedShotControlsStoreRoundedValuesAndShowTheShot) {
    usePlan(plainPlan({1.0, 1.0, 1.0}));
    MotionShotsPage page(*m_session, {}, context());
    page.rows()[1]->onSelect();
    const QUuid id = m_session->plan().shots[1].id;
    ASSERT_EQ(m_session->selectedShotID(), id);
    ASSERT_TRUE(page.controls()->isVisibleTo(&page));
    const double start = m_session->plan().startTime(1);

    struct Case {
        ui::RichSlider* slider;
        double dragged;
        double stored;
        double motion::MotionShot::*field;
    } const kSliders[] = {
        {page.zoomSlider(), 1.62, 1.6, &motion::MotionShot::zoom},
        {page.zoomSlider(), 1.675, 1.7, &motion::MotionShot::zoom},
        {page.holdSlider(), 1.46, 1.5, &motion::MotionShot::hold},
        {page.holdSlider(), 3.95, 4.0, &motion::MotionShot::hold},
    };
    for (const auto& c : kSliders) {
        c.slider->setValueBinding(c.dragged);
        EXPECT_DOUBLE_EQ(m_session->plan().shots[1].*c.field, c.stored) << c.dragged;
        EXPECT_NEAR(m_session->time(), m_session->plan().startTime(1) + 0.05, 1e-9);
    }

    m_session->play();
    page.titleField()->setFocus();
    page.titleField()->insert(QStringLiteral("Sign up"));
    EXPECT_EQ(m_session->plan().shots[1].title, "Sign up");
    EXPECT_FALSE(m_session->isPlaying());
    EXPECT_NEAR(m_session->time(), m_session->plan().startTime(1) + 0.8, 1e-9);

    page.aimPad()->onChange({0.2, 0.9});
    EXPECT_EQ(m_session->plan().shots[1].focus, (UnitPoint{0.2, 0.9}));
    page.angleTiles()[8]->click();
    EXPECT_EQ(m_session->plan().shots[1].angle, TiltPreset::hero);
    EXPECT_TRUE(page.angleTiles()[8]->isSelected());
    page.holdStillSwitch()->click();
    EXPECT_TRUE(m_session->plan().shots[1].holdsStill);
    EXPECT_NEAR(m_session->time(), m_session->plan().startTime(1) + 0.05, 1e-9);
    EXPECT_EQ(m_session->plan().shots[1].id, id);
    (void)start;
}

TEST_F(MotionPagesTest, RowButtonsReachTheSessionAndTheListFollows) {
    usePlan(plainPlan({1.0, 2.0, 3.0}));
    MotionShotsPage page(*m_session, {}, context());
    const QUuid last = m_session->plan().shots[2].id;
    page.rows()[2]->onSelect();
    page.rows()[2]->onRemove();
    ASSERT_EQ(page.rows().size(), 2u);
    EXPECT_EQ(m_session->selectedShotID(), m_session->plan().shots[1].id) << "the new last shot";
    EXPECT_NE(m_session->plan().shots[1].id, last);

    page.rows()[0]->onDuplicate();
    ASSERT_EQ(page.rows().size(), 3u);
    EXPECT_EQ(m_session->selectedShotID(), m_session->plan().shots[1].id);
    const QUuid moved = m_session->plan().shots[0].id;
    page.rows()[0]->onMove(1);
    EXPECT_EQ(m_session->plan().shots[1].id, moved);
    EXPECT_EQ(page.summary()->text().left(3), QString::fromUtf8("3 ·"));
}

// --- Movement and video --------------------------------------------------------------------

TEST_F(MotionPagesTest, MovementChoicesStoreTheirCasesAndEndingsPlayBeforeTheEnd) {
    MotionPlan plan = plainPlan({2.0, 2.0, 2.0, 2.0});
    plan.outro = MotionCard{.isOn = true, .title = "Bye", .duration = 2.4};
    usePlan(plan);
    MotionMovementPage page(*m_session, context());
    page.openingRow()->chips()->onSelect(3);
    EXPECT_EQ(m_session->plan().opening, motion::MotionOpening::flip);
    EXPECT_TRUE(m_session->isPlaying());
    EXPECT_EQ(page.openingRow()->chips()->selected(), 3);

    page.endingRow()->chips()->onSelect(1);  // "Fall" with a 2.4 s ending scene
    EXPECT_EQ(m_session->plan().ending, motion::MotionEnding::fall);
    EXPECT_NEAR(m_session->time(), m_session->plan().totalDuration() - 4.6, 1e-9);
    EXPECT_TRUE(m_session->isPlaying());

    m_session->setOutro({});
    page.endingRow()->chips()->onSelect(2);  // "Away", no ending scene
    EXPECT_EQ(m_session->plan().ending, motion::MotionEnding::zoomOut);
    EXPECT_NEAR(m_session->time(), m_session->plan().totalDuration() - 2.2, 1e-9);

    const double time = m_session->time();
    page.paceRow()->chips()->onSelect(2);
    page.feelRow()->chips()->onSelect(1);
    page.driftSwitch()->click();
    EXPECT_EQ(m_session->plan().pace, motion::MotionPace::slow);
    EXPECT_EQ(m_session->plan().feel, motion::MotionFeel::snappy);
    EXPECT_FALSE(m_session->plan().drifts);
    EXPECT_EQ(m_session->time(), time) << "plan-wide settings leave the playhead";
}

TEST_F(MotionPagesTest, VideoPageSummarisesTheLengthAndStoresShapeAndSize) {
    EXPECT_EQ(motionVideoSummary(12.44), "12.4 s · MP4 · 60 fps");
    EXPECT_EQ(motionVideoSummary(9.96), "10.0 s · MP4 · 60 fps");
    usePlan(MotionPlan{});
    MotionVideoPage page(*m_session, context());
    EXPECT_EQ(page.summary()->text(), QString::fromUtf8("0.0 s · MP4 · 60 fps"));
    page.shapeRow()->chips()->onSelect(4);
    EXPECT_EQ(m_session->plan().shape, motion::MotionShape::tall);
    page.sizeRow()->chips()->onSelect(1);
    EXPECT_EQ(m_session->videoSize(), motion::MotionVideoSize::uhd);
    m_changes.clear();
    page.sizeRow()->chips()->onSelect(1);
    EXPECT_EQ(count(MotionProperty::videoSize), 0);
}

// --- Scenes --------------------------------------------------------------------------------

TEST_F(MotionPagesTest, AnIntroShowsOnceItHasAHeadline) {
    usePlan(plainPlan({2.0, 2.0}));
    MotionScenesPage page(*m_session, context());
    MotionSceneGroup* intro = page.intro();
    EXPECT_TRUE(intro->offNote()->isVisibleTo(intro));
    EXPECT_FALSE(intro->editor()->isVisibleTo(intro));

    intro->toggle()->click();
    EXPECT_TRUE(m_session->plan().intro.isOn);
    EXPECT_TRUE(intro->editor()->isVisibleTo(intro));
    EXPECT_TRUE(intro->emptyNote()->isVisibleTo(intro));
    intro->headline()->setFocus();
    intro->headline()->insert(QStringLiteral("  "));
    EXPECT_EQ(m_session->time(), 0);
    intro->headline()->insert(QStringLiteral("K"));
    EXPECT_NEAR(m_session->time(), 1.4, 1e-9) << "min(0.6 × 2.4, 1.4)";
    EXPECT_FALSE(intro->emptyNote()->isVisibleTo(intro));

    intro->lengthSlider()->setValueBinding(2.44);
    EXPECT_DOUBLE_EQ(m_session->plan().intro.duration, 2.4);
    intro->lengthSlider()->setValueBinding(1.0);
    EXPECT_NEAR(m_session->time(), 0.6, 1e-9);

    intro->lookTiles()[3]->click();
    EXPECT_EQ(m_session->plan().intro.look, motion::MotionCardLook::warm);
    for (MotionCardTemplateTile* tile : intro->templateTiles())
        EXPECT_EQ(tile->look(), motion::MotionCardLook::warm);
    intro->alignRow()->chips()->onSelect(1);
    intro->templateTiles()[2]->click();
    EXPECT_EQ(m_session->plan().intro.template_, motion::MotionCardTemplate::bar);
    EXPECT_FALSE(intro->alignRow()->isVisibleTo(intro));
    intro->templateTiles()[0]->click();
    EXPECT_TRUE(intro->alignRow()->isVisibleTo(intro));
    EXPECT_TRUE(m_session->plan().intro.alignsLeft);
}

TEST_F(MotionPagesTest, SwitchingTheEndingSceneOffPutsThePlayheadAtTheEnd) {
    MotionPlan plan = plainPlan({2.0, 2.0});
    plan.outro = MotionCard{.isOn = true, .title = "Bye"};
    usePlan(plan);
    MotionScenesPage page(*m_session, context());
    EXPECT_EQ(page.outro()->headline()->placeholderText(), "Headline - the last word");
    page.outro()->toggle()->click();
    EXPECT_FALSE(m_session->plan().outro.isOn);
    EXPECT_DOUBLE_EQ(m_session->time(), m_session->plan().totalDuration());
    EXPECT_TRUE(page.outro()->offNote()->isVisibleTo(page.outro()));
}

// --- Music ---------------------------------------------------------------------------------

TEST(MotionMusicTextsTest, LengthLinesAndStartRanges) {
    EXPECT_EQ(motionMusicLengthText(42, 50), "0:42 · loops");
    EXPECT_EQ(motionMusicLengthText(42, 42.04), "0:42");
    EXPECT_EQ(motionMusicLengthText(125, 10), "2:05");
    EXPECT_EQ(motionMusicStartRange(3.5), 1);
    EXPECT_EQ(motionMusicStartRange(10.9), 8);
}

TEST(MotionMusicRowTest, TheSpeakersWavesRunOnlyWhileTheChosenTrackPlays) {
    testing_support::ensureApplication();
    MotionMusicRow row(motion::BundledMusic::sunrise, true, true);
    EXPECT_TRUE(row.isWaving());
    EXPECT_EQ(row.litWave(), 0) << "the inner wave lights first";
    row.setState(true, false);
    EXPECT_FALSE(row.isWaving()) << "paused: the check mark, still";
    EXPECT_EQ(row.litWave(), std::nullopt);
    row.setState(false, true);
    EXPECT_FALSE(row.isWaving()) << "another track plays";
    row.setState(true, true);
    EXPECT_TRUE(row.isWaving());
}

// A track row's label is at 0.92 until the pointer is over it; the hover eases it to 1 over
// 0.12 s. A selected row stays at 1.
TEST(MotionMusicRowTest, TheHoverEasesTheLabelToFullStrength) {
    testing_support::ensureApplication();
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    {
        MotionMusicRow row(motion::BundledMusic::cafe, false, false);
        row.resize(260, 46);
        EXPECT_DOUBLE_EQ(row.labelOpacity(), 0.92);
        testing_support::hoverWidget(&row, true, QPointF(5, 5));
        EXPECT_DOUBLE_EQ(row.labelOpacity(), 0.92) << "it starts where it was";
        clock.advance(0.04);
        row.hoverMotion()->tick();
        EXPECT_GT(row.labelOpacity(), 0.92);
        EXPECT_LT(row.labelOpacity(), 1);
        clock.advance(0.1);
        row.hoverMotion()->tick();
        EXPECT_DOUBLE_EQ(row.labelOpacity(), 1);
        testing_support::hoverWidget(&row, false, QPointF(5, 5));
        row.setState(true, false);
        EXPECT_DOUBLE_EQ(row.labelOpacity(), 1);
    }
    ui::useMotionClock(nullptr);
}

// The track rows by Tab and arrows alone: each is a stop of Tab, Down goes on to the next,
// Return and Space choose, and a screen reader hears the chosen one as selected.
TEST_F(MotionPagesTest, TheTrackRowsByTheKeyboard) {
    MotionMusicPage page(*m_session, context());
    page.resize(300, 700);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return page.isActiveWindow(); }));
    const std::vector<MotionMusicRow*> rows = page.trackRows();
    int chosen = 0;
    for (MotionMusicRow* row : rows) QObject::connect(row, &QAbstractButton::clicked, [&chosen] { ++chosen; });
    const auto key = [](int key) {
        QWidget* at = QApplication::focusWidget();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            QApplication::sendEvent(at, &event);
        }
    };
    for (int i = 0; i < 20 && QApplication::focusWidget() != rows[0]; ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &page, &tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), rows[0]);
    key(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), rows[1]);
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    EXPECT_EQ(chosen, 2);
    rows[1]->setState(true, false);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(rows[1])->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(rows[0])->state().selected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[1])->text(QAccessible::Name), QString::fromUtf8("Café"));
}

TEST_F(MotionPagesTest, WithoutMusicOnlyTheTracksAndTheAddButtonShow) {
    MotionMusicPage page(*m_session, context());
    ASSERT_EQ(page.trackRows().size(), 4u);
    for (MotionMusicRow* row : page.trackRows()) EXPECT_FALSE(row->isSelected());
    EXPECT_EQ(page.trackRows()[1]->toolTip(), QString::fromUtf8("Play the motion with Café"));
    EXPECT_EQ(page.addButton()->text(), QString::fromUtf8("Add Your Own…"));
    EXPECT_FALSE(page.customRow()->isVisibleTo(&page));
    EXPECT_EQ(page.controls(), nullptr);
    EXPECT_FALSE(page.warningRow()->isVisibleTo(&page));
}

TEST_F(MotionPagesTest, AFileOfTheUsersBringsItsRowAndControls) {
    usePlan(plainPlan({20.0, 20.0, 8.0}));
    const auto file = song("Theme.mp3", 42);
    std::optional<std::filesystem::path> offered = file;
    MotionMusicPage page(*m_session, context(), [&](QWidget*, auto answer) { answer(offered); });
    page.chooseFile();
    deliver();
    ASSERT_TRUE(m_session->soundtrack());
    EXPECT_TRUE(page.customRow()->isVisibleTo(&page));
    EXPECT_EQ(page.customTitle()->toolTip(), "Theme");
    page.resize(300, 900);
    page.show();
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return page.customTitle()->text() == "Theme"; }))
        << "the title takes the room its row gives it, not the room of the row before it was laid out: "
        << page.customTitle()->text().toStdString();
    EXPECT_EQ(page.customLength()->text(), QString::fromUtf8("0:42 · loops"));
    EXPECT_EQ(page.addButton()->text(), QString::fromUtf8("Choose Other Music…"));
    ASSERT_NE(page.controls(), nullptr);
    ASSERT_NE(page.startSlider(), nullptr);
    EXPECT_EQ(page.beatRow(), nullptr) << "a file of the user's has no tempo";

    page.volumeSlider()->setValueBinding(0.347);
    EXPECT_DOUBLE_EQ(m_session->soundtrackVolume(), 0.35);
    EXPECT_EQ(page.volumeSlider()->readout()->text(), "35%");
    page.startSlider()->setValueBinding(12.5);
    EXPECT_EQ(m_session->soundtrackStart(), 13);
    EXPECT_EQ(page.startSlider()->readout()->text(), "0:13");

    page.removeButton()->click();
    EXPECT_FALSE(m_session->soundtrack());
    EXPECT_EQ(page.controls(), nullptr);
    EXPECT_FALSE(page.customRow()->isVisibleTo(&page));
}

TEST_F(MotionPagesTest, ShortSoundsGetNoStartSliderAndBadFilesAWarning) {
    const auto shortSong = song("Jingle.wav", 3);
    MotionMusicPage page(*m_session, context(), [&](QWidget*, auto answer) { answer(shortSong); });
    page.chooseFile();
    deliver();
    ASSERT_NE(page.controls(), nullptr);
    EXPECT_EQ(page.startSlider(), nullptr);

    const auto text = root() / "notes.txt";
    writeFile(text, "words");
    MotionMusicPage other(*m_session, context(), [&](QWidget*, auto answer) { answer(text); });
    other.chooseFile();
    deliver();
    EXPECT_TRUE(other.warningRow()->isVisibleTo(&other));
    EXPECT_EQ(other.warning()->text(), "notes.txt has no sound in it that can be played.");
    EXPECT_EQ(m_session->soundtrack()->title, "Jingle") << "the music before stays";
}

// --- Inspector, bar and card ---------------------------------------------------------------

TEST_F(MotionPagesTest, TheInspectorTakesNoInputWhileExporting) {
    MotionInspector inspector(*m_session, {});
    EXPECT_EQ(inspector.section(), MotionInspectorSection::shots);
    inspector.sidebar()->onSelect("cards");
    EXPECT_EQ(inspector.section(), MotionInspectorSection::cards);
    EXPECT_EQ(title(MotionInspectorSection::cards), "Scenes");
    EXPECT_EQ(title(MotionInspectorSection::exportVideo), "Export");
    EXPECT_EQ(motionInspectorSection("export"), MotionInspectorSection::exportVideo);
    EXPECT_FALSE(motionInspectorSection("video"));

    m_session->exportVideo();
    ASSERT_TRUE(m_session->isExporting());
    EXPECT_FALSE(inspector.sidebar()->isEnabled());
    m_session->cancelExport();
    EXPECT_TRUE(inspector.sidebar()->isEnabled());
    EXPECT_EQ(inspector.section(), MotionInspectorSection::cards);
}

// A new page crossfades in over the old one on the inspector's spring; under reduce motion it
// shows at once.
TEST_F(MotionPagesTest, ANewPageCrossfadesInUnlessMotionIsReduced) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    {
        MotionInspector inspector(*m_session, {});
        inspector.resize(440, 800);
        inspector.show();
        inspector.sidebar()->onSelect("music");
        ASSERT_NE(inspector.pageFade(), nullptr);
        EXPECT_EQ(inspector.pageFade()->opacity(), 1) << "the old page shows over the new one at first";
        clock.advance(0.05);
        inspector.pageFade()->fade()->tick();
        EXPECT_GT(inspector.pageFade()->opacity(), 0);
        EXPECT_LT(inspector.pageFade()->opacity(), 1);
        for (int i = 0; i < 200 && inspector.pageFade()->fade()->isMoving(); ++i) {
            clock.advance(0.02);
            inspector.pageFade()->fade()->tick();
        }
        EXPECT_FALSE(inspector.pageFade()->isFading());
        ui::setEditorReduceMotion(true);
        inspector.sidebar()->onSelect("movement");
        EXPECT_FALSE(inspector.pageFade()->isFading());
        EXPECT_EQ(inspector.pageFade()->opacity(), 0);
        ui::setEditorReduceMotion(false);
    }
    ui::useMotionClock(nullptr);
}

// The inspector as the editor shows it, 388 wide, on the Shots page (a plan of three titled
// shots over a generated page, the second chosen, so its controls show) and on Movement, side
// by side. Under reduce motion the pages land at once, so the pictures hold still.
TEST_F(MotionPagesTest, ReferencePicturesOfTheShotsAndMovementPages) {
    MotionPlan plan = plainPlan({1.4, 2.0, 1.2});
    const char* titles[] = {"Overview", "The red box", "Sign up"};
    const UnitPoint aims[] = {{0.5, 0.5}, {0.22, 0.37}, {0.78, 0.4}};
    const double zooms[] = {1.0, 1.8, 1.4};
    for (std::size_t i = 0; i < plan.shots.size(); ++i) {
        plan.shots[i].title = titles[i];
        plan.shots[i].focus = aims[i];
        plan.shots[i].zoom = zooms[i];
    }
    plan.opening = motion::MotionOpening::flip;
    usePlan(plan);
    m_session->select(m_session->plan().shots[1].id);
    m_session->pause();
    const QImage page = host_tool::samplePage();
    const MotionPagePicture picture{page.scaled(480, 300), QSizeF(1440, 900), {}};
    ui::setEditorReduceMotion(true);
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::switchAppAppearance(appearance);  // as the program does: the application's palette too
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        QWidget window;
        window.setPalette(ui::applicationPalette(appearance));
        window.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        std::vector<MotionInspector*> inspectors;
        for (const MotionInspectorSection section :
             {MotionInspectorSection::shots, MotionInspectorSection::movement}) {
            auto* inspector = new MotionInspector(*m_session, picture, {}, &window);
            inspector->setSection(section);
            inspector->setFixedSize(388, 1100);
            row->addWidget(inspector, 0, Qt::AlignTop);
            inspectors.push_back(inspector);
        }
        window.show();
        ASSERT_TRUE(testing_support::processEventsUntil([&] {
            return window.isVisible() && !(inspectors[1]->pageFade() && inspectors[1]->pageFade()->isFading());
        }));
        QCoreApplication::processEvents();
        // Channels within 8 and at most 0.1 % of the pixels beyond: another chosen chip
        // changes 0.2 % of the picture.
        EXPECT_TRUE(test_support::matchesGoldenImage(window.grab().toImage(), KC_TEST_DATA_DIR,
                                                     "motion-page-" + tone, 8, 0.001));
    }
    ui::setEditorReduceMotion(false);
    ui::switchAppAppearance(ui::Appearance::light);
}

TEST_F(MotionPagesTest, CanvasBarShowsTheTimeAndAMarkPerShotAfterTheFirst) {
    usePlan(plainPlan({3.0, 3.0, 2.0, 2.0}));
    MotionCanvasBar bar(*m_session);
    EXPECT_EQ(bar.scrubber()->markCentres().size(), 3u);
    m_session->seek(3.5);
    EXPECT_EQ(bar.timeLabel()->text(), QString::fromStdString(formatMotionTime(3.5) + " / " +
                                                              formatMotionTime(m_session->plan().totalDuration())));
    EXPECT_EQ(formatMotionTime(65.27), "1:05.3");

    usePlan(plainPlan({3.0}));
    EXPECT_TRUE(bar.scrubber()->markCentres().empty());
}

TEST_F(MotionPagesTest, ScrubbingPausesAndHoldsThePlayheadToTheFilm) {
    usePlan(plainPlan({3.0, 3.0}));
    MotionCanvasBar bar(*m_session);
    EXPECT_EQ(bar.playButton()->toolTip(), "Play  Space") << "a bar made while paused names its key at once";
    MotionScrubber* scrubber = bar.scrubber();
    m_session->play();
    EXPECT_EQ(bar.playButton()->toolTip(), "Pause  Space");
    press(scrubber, {75, 12});
    EXPECT_FALSE(m_session->isPlaying());
    EXPECT_NEAR(m_session->time(), m_session->plan().totalDuration() / 2, 1e-9);
    press(scrubber, {-40, 12}, QEvent::MouseMove);
    EXPECT_EQ(m_session->time(), 0);
    press(scrubber, {400, 12}, QEvent::MouseMove);
    EXPECT_EQ(m_session->time(), m_session->plan().totalDuration());

    bar.togglePlayback();
    EXPECT_TRUE(m_session->isPlaying()) << "from the end it starts again";
    EXPECT_EQ(m_session->time(), 0);
    EXPECT_EQ(bar.playButton()->text(), "Pause");
    bar.spaceShortcut()->activated();
    EXPECT_FALSE(m_session->isPlaying());
    EXPECT_EQ(bar.playButton()->toolTip(), "Play  Space");
}

TEST_F(MotionPagesTest, NothingOnTheBarRespondsWhileExporting) {
    MotionCanvasBar bar(*m_session);
    MotionExportCard card(*m_session);
    m_session->exportVideo();
    ASSERT_TRUE(m_session->isExporting());
    EXPECT_FALSE(bar.toolbar()->isEnabled());
    EXPECT_FALSE(bar.spaceShortcut()->isEnabled());
    bar.togglePlayback();
    EXPECT_FALSE(m_session->isPlaying());

    EXPECT_EQ(card.summaryText(), QString::fromUtf8("1080p · MP4 · 60 fps"));
    card.cancelButton()->click();
    EXPECT_FALSE(m_session->isExporting());
    EXPECT_TRUE(bar.toolbar()->isEnabled());
}

TEST_F(MotionPagesTest, TheEditorLayoutSwapsInMotionAndShowsTheCardWhileExporting) {
    ScreenshotEditorLayout layout(*m_model, AnnotationCanvasServices{.poster = m_poster}, ScreenshotInspectorTab::look,
                                  {});
    layout.resize(1200, 800);
    layout.showMotion(m_session.get());
    ASSERT_NE(layout.motionBar(), nullptr);
    ASSERT_NE(layout.motionInspector(), nullptr);
    EXPECT_FALSE(layout.canvasBar()->isVisibleTo(&layout));
    EXPECT_FALSE(layout.inspector()->isVisibleTo(&layout));
    EXPECT_FALSE(layout.exportOverlay()->isVisibleTo(&layout));

    m_session->exportVideo();
    ASSERT_TRUE(m_session->isExporting());
    QWidget* veil = layout.exportOverlay();
    EXPECT_TRUE(veil->isVisibleTo(&layout));
    EXPECT_TRUE(veil->parentWidget()->isAncestorOf(layout.motionBar())) << "the bar is under it too";
    EXPECT_EQ(veil->geometry(), veil->parentWidget()->rect());
    layout.exportCard()->cancelButton()->click();
    EXPECT_TRUE(veil->testAttribute(Qt::WA_TransparentForMouseEvents)) << "leaving, it takes no click";
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !veil->isVisibleTo(&layout); }))
        << "it fades out, then goes";
    EXPECT_FALSE(m_model->errorMessage()) << "a cancelled export says nothing";

    layout.showMotion(nullptr);
    EXPECT_EQ(layout.motionBar(), nullptr);
    EXPECT_TRUE(layout.canvasBar()->isVisibleTo(&layout));
    EXPECT_TRUE(layout.inspector()->isVisibleTo(&layout));
}

// The bar eases to each reported progress over 0.2 s and the percentage rolls up to its new
// number; a new export starts both over at 0 at once, and under reduce motion neither moves.
TEST_F(MotionPagesTest, TheCardsBarEasesToTheProgressAndItsNumberRollsUp) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    m_writers.makeWriter = [](const platform::MovieWriterSettings&) {
        return std::make_unique<platform::FakeMovieWriter>(std::make_shared<platform::FakeMovieWriter::Log>());
    };
    usePlan(plainPlan({0.5}));
    const auto exportWhole = [&] {
        m_session->exportVideo();
        ASSERT_TRUE(m_session->isExporting());
        for (int i = 0; i < 1200 && m_session->isExporting(); ++i) {
            (void)m_poster.waitForPending(1, std::chrono::milliseconds(100));
            m_poster.drain();
        }
        ASSERT_FALSE(m_session->isExporting());
        ASSERT_EQ(m_session->exportProgress(), 1) << m_model->errorMessage().value_or("");
    };

    MotionExportCard card(*m_session);
    const auto frame = [&](double seconds) {
        clock.advance(seconds);
        card.fillMotion()->tick();
        card.percentLabel()->tick();
    };
    EXPECT_EQ(card.fillWidth(), 6);
    exportWhole();
    EXPECT_EQ(card.percentText(), "100%");
    EXPECT_EQ(card.percentLabel()->text(), "100%");
    EXPECT_EQ(card.fillWidth(), 6) << "on a clock that stands still the bar hasn't moved yet";
    EXPECT_TRUE(card.percentLabel()->isRolling());
    frame(0.1);
    EXPECT_GT(card.fillWidth(), 6);
    EXPECT_LT(card.fillWidth(), 304);
    frame(0.11);
    EXPECT_EQ(card.fillWidth(), 304);
    for (int i = 0; i < 100 && card.percentLabel()->isRolling(); ++i) frame(0.02);
    EXPECT_FALSE(card.percentLabel()->isRolling());

    ui::setEditorReduceMotion(true);
    MotionExportCard still(*m_session);
    m_session->exportVideo();
    EXPECT_EQ(card.fillWidth(), 6) << "a new export starts the bar over at once";
    EXPECT_EQ(card.percentLabel()->text(), "0%");
    EXPECT_FALSE(card.percentLabel()->isRolling());
    for (int i = 0; i < 1200 && m_session->isExporting(); ++i) {
        (void)m_poster.waitForPending(1, std::chrono::milliseconds(100));
        m_poster.drain();
    }
    EXPECT_EQ(still.fillWidth(), 304) << "under reduce motion the bar follows at once";
    EXPECT_FALSE(still.percentLabel()->isRolling());
    EXPECT_EQ(still.percentLabel()->text(), "100%");
    ui::setEditorReduceMotion(false);
    ui::useMotionClock(nullptr);
}

TEST(MotionExportCardTextsTest, PercentAndSummary) {
    const std::pair<double, int> kPercents[] = {{0, 0}, {0.004, 0}, {0.006, 1}, {0.5, 50}, {-0.3, 0}, {1.4, 100}};
    for (const auto& [progress, percent] : kPercents) EXPECT_EQ(motionExportPercent(progress), percent) << progress;
    EXPECT_EQ(motionExportSummary(motion::MotionVideoSize::uhd, true), "4K · MP4 · 60 fps · with music");
}

}  // namespace
}  // namespace annotation
