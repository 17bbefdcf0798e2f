// The Studio's side panel on a model over fakes, offscreen: which tabs show, the rules that
// follow the model's selection, section switches, the clip banner, the still, the clip list's
// actions and the keystroke captions.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QWindow>

#include "annotation/engine/BoundedImageCache.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "studio/inspector/StudioEmptyState.h"
#include "studio/inspector/StudioSoundEdits.h"
#include "studio/inspector/TimelineListRow.h"
#include "studio/inspector/ZoomAimPad.h"
#include "studio/model/StudioModelHarness.h"
#include "studio/view/RecordingStudioWindow.h"
#include "studio/view/StudioClipSection.h"
#include "studio/view/StudioInspectorViews.h"
#include "studio/view/StudioKeysSection.h"
#include "studio/view/StudioSidebar.h"
#include "support/QtTestApplication.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/KeyboardFocusRing.h"

namespace studio::testing {
namespace {

using testing_support::processEventsUntil;

void click(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
}

const foundation::Uuid kA = foundation::Uuid::make();
const foundation::Uuid kB = foundation::Uuid::make();

// --- Rules

TEST(StudioSidebarRulesTest, TabsAndTheSectionShownForTheBinding) {
    EXPECT_EQ(visibleStudioSections(false).size(), 8u);
    EXPECT_EQ(visibleStudioSections(true).size(), 9u);
    EXPECT_EQ(visibleStudioSections(true)[5], StudioSection::camera);
    for (StudioSection section : kStudioSections) {
        EXPECT_EQ(studioSectionFromRaw(rawValue(section)), section);
        EXPECT_EQ(shownStudioSection(section, true), section);
    }
    EXPECT_EQ(shownStudioSection(StudioSection::camera, false), StudioSection::background);
    EXPECT_EQ(shownStudioSection(StudioSection::keys, false), StudioSection::keys);
    EXPECT_EQ(studioSectionFromRaw("Camera"), std::nullopt);
}

TEST(StudioSidebarRulesTest, FollowingTheModelsSelection) {
    using S = StudioSection;
    struct Case {
        const char* what;
        std::optional<S> got;
        std::optional<S> expected;
    };
    const Case cases[] = {
        {"a zoom selected", revealSection(S::zoom, false, true, false), S::zoom},
        {"another zoom selected, a clip too", revealSection(S::zoom, true, true, true), S::zoom},
        {"zoom cleared, a clip selected", revealSection(S::zoom, true, false, true), S::clip},
        {"zoom cleared, no clip", revealSection(S::zoom, true, false, false), std::nullopt},
        {"nothing before nor after", revealSection(S::zoom, false, false, true), std::nullopt},
        {"an annotation selected", revealSection(S::annotate, false, true, false), S::annotate},
        {"annotation cleared, a clip selected", revealSection(S::annotate, true, false, true), S::clip},
        {"music selected", revealMusicSection(true), S::sound},
        {"music deselected", revealMusicSection(false), std::nullopt},
        {"a first clip selected", revealClipSection(std::nullopt, kA), std::nullopt},
        {"another clip selected", revealClipSection(kA, kB), S::clip},
        {"the same clip", revealClipSection(kA, kA), std::nullopt},
        {"clip cleared", revealClipSection(kA, std::nullopt), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(StudioSidebarRulesTest, SpeedsAndKeys) {
    struct SpeedCase {
        double speed;
        std::size_t chip;
        std::string_view word;
    };
    for (const SpeedCase& c : std::initializer_list<SpeedCase>{{1.5, 2, "Sped up"},
                                                              {0.75, 1, "Slow motion"},
                                                              {1, 2, "Normal"},
                                                              {2, 3, "Sped up"},
                                                              {0.3, 0, "Slow motion"},
                                                              {6, 4, "Sped up"},
                                                              {100, 5, "Sped up"}}) {
        EXPECT_EQ(nearestClipSpeedIndex(c.speed), c.chip) << c.speed;
        EXPECT_EQ(clipSpeedWord(c.speed), c.word) << c.speed;
    }
    EXPECT_EQ(clipSpeedText(0.25), "0.25\u00d7");
    EXPECT_EQ(clipSpeedText(8), "8\u00d7");
    EXPECT_EQ(clipSpeedText(1.5), "1.5\u00d7");

    using P = RecordingKeystrokePlacement;
    EXPECT_EQ(keysChoice(false, P::topLeft), StudioKeys::off);
    EXPECT_EQ(keysChoice(true, P::topRight), StudioKeys::top);
    EXPECT_EQ(keysChoice(true, P::bottomRight), StudioKeys::bottom);
    EXPECT_EQ(keysChoice(true, P::bottomLeft), StudioKeys::bottom);
}

TEST(StudioSidebarRulesTest, SoundPages) {
    const auto ids = [](const std::vector<StudioSoundPage>& pages) {
        std::vector<std::string> list;
        for (const auto& page : pages) list.push_back(page.id);
        return list;
    };
    EXPECT_EQ(ids(studioSoundPages(false, false, {})),
              (std::vector<std::string>{"sound.effects", "sound.music", "sound.soundtrack"}));
    EXPECT_EQ(ids(studioSoundPages(true, true, {})), std::vector<std::string>{"sound.soundtrack"});
    EXPECT_EQ(studioSoundPages(false, true, {})[1].summary, "On");
    EXPECT_EQ(studioSoundPages(false, false, {})[1].summary, "None");
    EXPECT_EQ(studioSoundPages(false, false, {})[2].summary, std::nullopt);
}

TEST(StudioSidebarRulesTest, ClipRowTexts) {
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 6.7), RecordingClipSegment::make(10, 75.3, 2)};
    const ClipRowTexts first = clipRowTexts(timeline, 0);
    EXPECT_EQ(first.name, "Clip 1");
    EXPECT_EQ(first.title, "0:00.0 \u2013 0:06.7");
    EXPECT_EQ(first.duration, "6.7s");
    EXPECT_EQ(first.detail, std::nullopt);
    const ClipRowTexts second = clipRowTexts(timeline, 1);
    EXPECT_EQ(second.name, "Clip 2");
    EXPECT_EQ(second.title, "0:06.7 \u2013 0:39.4");  // 65.3 s at twice the speed
    EXPECT_EQ(second.duration, "32.6s");
    EXPECT_EQ(second.detail, "2\u00d7");
    EXPECT_EQ(clipNumber(timeline, timeline.segments[1].id), 2);
    EXPECT_EQ(clipNumber(timeline, kA), 1);
    EXPECT_TRUE(hasClipAfter(timeline, timeline.segments[0].id));
    EXPECT_FALSE(hasClipAfter(timeline, timeline.segments[1].id));
}

TEST(StudioInspectorViewsTest, TheBannerCallsOnlyForTheOtherChoice) {
    testing_support::ensureApplication();
    std::vector<bool> calls;
    ClipScopeBanner own(3, true, "Give this clip its own", [&](bool value) { calls.push_back(value); });
    EXPECT_EQ(own.chips()->selected(), 1);
    EXPECT_EQ(own.chips()->toolTip(), "Put Clip 3 back on the look every clip shares");
    own.chips()->onSelect(1);
    EXPECT_TRUE(calls.empty());
    own.chips()->onSelect(0);
    EXPECT_EQ(calls, std::vector<bool>{false});
    ClipScopeBanner shared(12, false, "Give this clip its own", [&](bool value) { calls.push_back(value); });
    EXPECT_EQ(shared.chips()->selected(), 0);
    EXPECT_EQ(shared.chips()->toolTip(), "Give this clip its own");
    shared.chips()->onSelect(1);
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    // The longer second chip is never squeezed.
    EXPECT_GE(shared.chips()->minimumSizeHint().width(), own.chips()->minimumSizeHint().width());

    // Its 12-pixel type is made without a warning on standard error.
    static std::vector<QString> warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings.push_back(message); });
    StudioHeaderButton shortTitle("S", "scissors", {});
    StudioHeaderButton longTitle("Split the recording here", "scissors", {});
    (void)longTitle.sizeHint();
    (void)longTitle.grab();
    qInstallMessageHandler(previous);
    EXPECT_EQ(shortTitle.height(), 24);
    EXPECT_EQ(longTitle.height(), 24);
    EXPECT_TRUE(warnings.empty()) << warnings.front().toStdString();
}

// --- The panel on a model

class StudioSidebarTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
        ui::setEditorReduceMotion(false);
    }
    void TearDown() override {
        sidebar.reset();
        // What the panel let go of as it rebuilt goes with it: a ticker left behind would tick on
        // in the next test, after the motion clock of this one is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::setEditorReduceMotion(false);
        StudioModelTest::TearDown();
    }

    StudioSidebar& makeSidebar(RecordingStudioModel& studio, StudioSidebarServices services = {}, bool shows = true) {
        services.defaults = &defaults();
        sidebar = std::make_unique<StudioSidebar>(studio, section, std::move(services));
        sidebar->resize(388, 900);
        if (shows) sidebar->show();
        return *sidebar;
    }
    // Control returns to the event loop: the undo group closes, the old rows go.
    void refresh() {
        settle();
        QApplication::processEvents();
    }

    // The section widget the panel shows now.
    QWidget* shownContent() const { return sidebar->editorSidebar()->content(); }
    template <typename T>
    T* shown() const {
        return shownContent() ? shownContent()->findChild<T*>() : nullptr;
    }
    int tabCount() const {
        int tabs = 0;
        for (QWidget* child : sidebar->editorSidebar()->rail()->findChildren<QWidget*>())
            if (!child->accessibleName().isEmpty()) ++tabs;
        return tabs;
    }
    void clickTab(StudioSection tab) { sidebar->editorSidebar()->onSelect(std::string(rawValue(tab))); }

    StudioSection section = StudioSection::background;
    std::unique_ptr<StudioSidebar> sidebar;
};

TEST_F(StudioSidebarTest, WithoutCameraVideoTheCameraBindingShowsTheBackground) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    section = StudioSection::camera;
    makeSidebar(studio);
    EXPECT_EQ(tabCount(), 8);
    EXPECT_EQ(sidebar->shownSection(), StudioSection::background);
    EXPECT_EQ(sidebar->editorSidebar()->selection(), "background");
    EXPECT_EQ(shownContent()->findChild<QWidget*>("backgroundSection") != nullptr, true);
    EXPECT_EQ(section, StudioSection::camera);  // the binding keeps its value

    sidebar.reset();  // the panel goes before its model
    const fs::path withCamera = makeSession({.camera = true}, "2025-03-06-10-00-00");
    RecordingStudioModel& cameraStudio = openLoaded(withCamera);
    ASSERT_TRUE(cameraStudio.hasCameraVideo());
    makeSidebar(cameraStudio);
    EXPECT_EQ(tabCount(), 9);
    EXPECT_EQ(sidebar->shownSection(), StudioSection::camera);
    EXPECT_NE(shownContent()->findChild<QWidget*>("cameraSection"), nullptr);
}

TEST_F(StudioSidebarTest, TheSelectionOnTheTimelineSwitchesSections) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    makeSidebar(studio);
    studio.setSelectedClipID(std::nullopt);
    studio.splitClip(5);  // selects the second clip: a first selection, no switch
    EXPECT_EQ(section, StudioSection::background);
    refresh();
    studio.seek(2);
    studio.addZoom(2);
    refresh();
    ASSERT_TRUE(studio.selectedCueID());
    EXPECT_EQ(section, StudioSection::zoom);
    // A clip selected: the zoom selection goes, and the clips show.
    studio.selectClip(studio.clipTimeline().segments[0].id);
    EXPECT_EQ(section, StudioSection::clip);
    studio.selectClip(studio.clipTimeline().segments[1].id);
    EXPECT_EQ(section, StudioSection::clip);
    // Clearing a zoom selection with no clip selected stays.
    clickTab(StudioSection::keys);
    studio.selectZoom(studio.zoomCues().front().id);
    EXPECT_EQ(section, StudioSection::zoom);
    clickTab(StudioSection::keys);
    studio.setSelectedCueID(std::nullopt);
    EXPECT_EQ(section, StudioSection::keys);
    // A clip replacing another shows the clips.
    studio.setSelectedClipID(studio.clipTimeline().segments[0].id);
    EXPECT_EQ(section, StudioSection::keys);
    studio.setSelectedClipID(studio.clipTimeline().segments[1].id);
    EXPECT_EQ(section, StudioSection::clip);
}

// A switch crossfades the panel from the old section to the new on the sidebar's spring
// (response 0.18 s); under reduce motion the new one shows at once.
TEST_F(StudioSidebarTest, SwitchingSections) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    RecordingStudioModel& studio = openLoaded(makeSession());
    makeSidebar(studio);
    // How strongly the old section still shows over the new one.
    const auto oldShows = [&] { return sidebar->switchFade() ? sidebar->switchFade()->opacity() : 0.0; };
    std::vector<StudioSection> shownSections;
    QObject::connect(sidebar.get(), &StudioSidebar::sectionShown,
                     [&](StudioSection shownSection) { shownSections.push_back(shownSection); });
    clickTab(StudioSection::background);  // already bound: nothing at all
    EXPECT_EQ(sidebar->animatedSwitches(), 0);
    EXPECT_TRUE(shownSections.empty());
    clickTab(StudioSection::keys);
    EXPECT_EQ(section, StudioSection::keys);
    EXPECT_EQ(sidebar->editorSidebar()->selection(), "keys");
    EXPECT_NE(shown<StudioKeysSection>(), nullptr);
    EXPECT_EQ(sidebar->animatedSwitches(), 1);
    ASSERT_NE(sidebar->switchFade(), nullptr);
    EXPECT_EQ(oldShows(), 1);
    clock.advance(0.05);
    sidebar->switchFade()->fade()->tick();
    EXPECT_GT(oldShows(), 0);
    EXPECT_LT(oldShows(), 1);
    for (int i = 0; i < 200 && sidebar->switchFade()->fade()->isMoving(); ++i) {
        clock.advance(0.02);
        sidebar->switchFade()->fade()->tick();
    }
    EXPECT_FALSE(sidebar->switchFade()->isFading()) << "settled, the old picture is gone";
    ui::setEditorReduceMotion(true);
    clickTab(StudioSection::clip);
    EXPECT_NE(shown<StudioClipSection>(), nullptr);
    EXPECT_EQ(sidebar->animatedSwitches(), 1);
    EXPECT_EQ(oldShows(), 0);
    EXPECT_FALSE(sidebar->switchFade()->isFading());
    EXPECT_EQ(shownSections, (std::vector{StudioSection::keys, StudioSection::clip}));
    // A section nobody plugged in shows its frame: its groups, empty; one plugged in later shows.
    clickTab(StudioSection::sound);
    ASSERT_NE(shown<ui::InspectorGroup>(), nullptr);
    sidebar->setSectionContent(StudioSection::sound, [](StudioSidebar&, const ui::InspectorContext&) {
        auto* content = new QLabel("plugged in");
        content->setObjectName("pluggedIn");
        return content;
    });
    EXPECT_NE(shownContent()->findChild<QLabel*>("pluggedIn"), nullptr);
    sidebar.reset();  // its motion runs on the clock of this test
    ui::useMotionClock(nullptr);
}

TEST_F(StudioSidebarTest, TheSoundSectionsPagesOpenInsideThePanel) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    section = StudioSection::sound;
    makeSidebar(studio);
    sidebar->setPageContent("sound.music", [](StudioSidebar&, const ui::InspectorContext& context) {
        EXPECT_TRUE(context.isInsidePage);
        auto* content = new QLabel("the music page");
        content->setObjectName("musicPage");
        return content;
    });
    const auto row = [this](const char* id) { return shownContent()->findChild<StudioPageRow*>(id); };
    ASSERT_NE(row("sound.effects"), nullptr);
    EXPECT_EQ(row("sound.effects")->summary(), soundEffectsSummary(studio.soundEffects()));
    RecordingSoundEffectsSettings effects;
    effects.typing = true;
    studio.setSoundEffects(effects);
    ASSERT_TRUE(processEventsUntil([&] { return row("sound.effects") && row("sound.effects")->summary() == "Typing"; }));
    row("sound.music")->click();
    EXPECT_EQ(sidebar->editorSidebar()->panelState().openPage(), "sound.music");
    EXPECT_NE(shownContent()->findChild<QLabel*>("musicPage"), nullptr);
    EXPECT_EQ(row("sound.effects"), nullptr);
    // Another section closes the page.
    clickTab(StudioSection::keys);
    clickTab(StudioSection::sound);
    EXPECT_EQ(sidebar->editorSidebar()->panelState().openPage(), std::nullopt);
    EXPECT_NE(row("sound.soundtrack"), nullptr);
}

// A page row clicked goes with the page it opens: it never takes the keyboard, so the focus
// does not move on to the next control with a focus frame, as Tab would move it.
TEST_F(StudioSidebarTest, AClickOnAPageRowLeavesTheKeyboardWhereItWas) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    section = StudioSection::sound;
    makeSidebar(studio);
    ui::KeyboardFocusRing::shared().addWindow(sidebar.get());
    sidebar->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return sidebar->isActiveWindow(); }));
    QWidget* before = QApplication::focusWidget();
    auto* row = shownContent()->findChild<StudioPageRow*>("sound.soundtrack");
    ASSERT_NE(row, nullptr);
    // Through the window, as the window system delivers it, so the press may take the keyboard.
    QWindow* handle = sidebar->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPointF at = row->mapTo(sidebar.get(), row->rect().center());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, at, handle->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QApplication::sendEvent(handle, &event);
    }
    refresh();
    EXPECT_EQ(sidebar->editorSidebar()->panelState().openPage(), "sound.soundtrack");
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(ui::KeyboardFocusRing::shared().target(), nullptr);
}

TEST_F(StudioSidebarTest, TheClipBannerNamesTheClipInScope) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    makeSidebar(studio);
    const auto banner = [this] { return shownContent()->findChild<ClipScopeBanner*>(); };
    const auto bannerShown = [&] { return banner() && banner()->isVisibleTo(shownContent()); };
    EXPECT_FALSE(bannerShown());  // one clip: no banner
    studio.setSelectedClipID(std::nullopt);
    studio.splitClip(4);
    refresh();
    studio.setSelectedClipID(std::nullopt);
    studio.seek(7);
    ASSERT_TRUE(processEventsUntil([&] { return bannerShown(); }));
    EXPECT_EQ(banner()->chips()->selected(), 0);
    EXPECT_EQ(banner()->chips()->toolTip(), "Give this clip a background and frame of its own, easing in where it begins");
    const foundation::Uuid second = studio.clipTimeline().segments[1].id;
    ClipScopeBanner* const before = banner();
    banner()->chips()->onSelect(1);  // "Clip 2 only"
    refresh();
    ASSERT_TRUE(studio.pieceLooks().contains(second));
    EXPECT_TRUE(studio.pieceLooks().at(second).hasOverrides());
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Change Look");
    ASSERT_TRUE(processEventsUntil([&] { return banner() && banner()->chips()->selected() == 1; }));
    EXPECT_EQ(banner(), before) << "the same banner, its choice gliding over";
    EXPECT_EQ(banner()->chips()->toolTip(), "Put Clip 2 back on the look every clip shares");
    // The first clip under the playhead has no look of its own.
    studio.seek(1);
    ASSERT_TRUE(processEventsUntil([&] { return banner() && banner()->chips()->selected() == 0; }));
}

TEST_F(StudioSidebarTest, TheScreenStillFollowsTheMovie) {
    const fs::path session = makeSession();
    const auto frame = [](Qt::GlobalColor color) {
        QImage image(640, 360, QImage::Format_RGBA8888);
        image.fill(color);
        return image;
    };
    movieReader.setMovie(session / "screen.mov", {.pixelWidth = 640, .pixelHeight = 360, .duration = 9, .hasVideo = true});
    movieReader.setFrames(session / "screen.mov",
                          {{frame(Qt::red), 2.0}, {frame(Qt::green), 3.0}, {frame(Qt::blue), 4.0}});
    RecordingStudioModel& studio = openLoaded(session);
    StudioSidebar& panel = makeSidebar(studio, {}, false);
    EXPECT_EQ(panel.stillLoads(), 0);  // not on screen yet
    panel.show();
    settle();
    ASSERT_TRUE(panel.state().cameraScreenFrame.has_value());
    EXPECT_EQ(panel.state().cameraScreenFrame->size(), QSize(480, 270));  // at most 480 × 480
    EXPECT_EQ(panel.state().cameraScreenFrame->pixelColor(10, 10), QColor(Qt::green));  // a third of the way in
    EXPECT_EQ(panel.stillLoads(), 1);
    // Switching sections loads nothing again.
    clickTab(StudioSection::zoom);
    clickTab(StudioSection::background);
    settle();
    EXPECT_EQ(panel.stillLoads(), 1);
    // A movie of no length gives no still, and clears the one before.
    movieReader.setMovie(session / "screen.mov", {.pixelWidth = 640, .pixelHeight = 360, .duration = std::nullopt,
                                                  .hasVideo = true});
    panel.hide();
    panel.show();
    settle();
    EXPECT_EQ(panel.stillLoads(), 2);
    EXPECT_FALSE(panel.state().cameraScreenFrame.has_value());
}

TEST_F(StudioSidebarTest, TheZoomAimPadShowsTheScreenStillOnceItArrives) {
    const fs::path session = makeSession();
    QImage green(640, 360, QImage::Format_RGBA8888);
    green.fill(Qt::green);
    movieReader.setMovie(session / "screen.mov", {.pixelWidth = 640, .pixelHeight = 360, .duration = 9, .hasVideo = true});
    movieReader.setFrames(session / "screen.mov", {{green, 0.0}});
    RecordingStudioModel& studio = openLoaded(session);
    zoom::ZoomCue spot;
    spot.start = 1;
    spot.end = 3;
    spot.anchorMode = zoom::ZoomAnchorMode::pinnedAnchor;
    studio.setZoomCues({spot});
    studio.selectZoom(spot.id);
    section = StudioSection::zoom;
    StudioSidebar& panel = makeSidebar(studio, {}, false);
    ASSERT_NE(shown<ZoomAimPad>(), nullptr);
    EXPECT_FALSE(shown<ZoomAimPad>()->fields().screen.has_value()) << "no still before the panel is on screen";
    panel.show();
    settle();
    ASSERT_NE(shown<ZoomAimPad>(), nullptr);
    ASSERT_TRUE(shown<ZoomAimPad>()->fields().screen.has_value());
    EXPECT_EQ(shown<ZoomAimPad>()->fields().screen->pixelColor(10, 10), QColor(Qt::green));
}

TEST_F(StudioSidebarTest, TheCursorSectionAsksForInputMonitoringThroughThePanel) {
    recorder::CaptureManifest filmedIn;
    filmedIn.pointerSynthesized = false;
    RecordingStudioModel& studio = openLoaded(makeSession({.manifest = filmedIn}));
    bool granted = false;
    int opened = 0;
    StudioSidebarServices services;
    services.inputMonitoring = {.isGranted = [&] { return granted; },
                                .request = [] { return false; },
                                .openSettings = [&] { ++opened; }};
    section = StudioSection::cursor;
    makeSidebar(studio, std::move(services));
    auto* notice = shown<StudioEmptyState>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->titleLabel()->text(), "Make the pointer editable");
    notice->actionButton()->click();
    EXPECT_TRUE(defaults().boolValue(kInputMonitoringAskedKey));
    EXPECT_EQ(opened, 1) << "asking did not grant it: the settings are shown";
}

// --- The clip list

class StudioClipSectionTest : public StudioSidebarTest {
protected:
    StudioClipSection& openClips(RecordingStudioModel& studio) {
        section = StudioSection::clip;
        makeSidebar(studio);
        return *clips();
    }
    StudioClipSection* clips() const { return shown<StudioClipSection>(); }
    // The menu of row `row` as it is now, by title.
    QAction* item(std::size_t row, const QString& title) const {
        for (QAction* action : clips()->menus().at(row)->actions())
            if (action->text() == title) return action;
        return nullptr;
    }
};

TEST_F(StudioClipSectionTest, AWholeRecordingIsOneClipWithTheHint) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.setSelectedClipID(std::nullopt);
    StudioClipSection& list = openClips(studio);
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0]->fields().name, "Clip 1");
    EXPECT_EQ(list.rows()[0]->fields().title, "0:00.0 \u2013 0:10.0");
    ASSERT_NE(list.hint(), nullptr);
    EXPECT_EQ(list.hint()->text(), "Press B on the timeline to cut");
    EXPECT_EQ(item(0, "Give It Its Own Background"), nullptr);
    EXPECT_EQ(item(0, "Undo All Cuts"), nullptr);
    ASSERT_NE(item(0, "Delete Clip"), nullptr);
    EXPECT_FALSE(item(0, "Delete Clip")->isEnabled());
    EXPECT_EQ(list.speedChips(), nullptr);  // nothing selected
    EXPECT_EQ(list.splitButton()->toolTip(), "Split the video where the playhead is  S");
}

// The list is built anew when the selection moves; the new rows carry on from how their clip
// was shown: the newly picked one springs into its selected look, the one left springs out.
TEST_F(StudioClipSectionTest, AMovedSelectionSpringsFromRowToRow) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    RecordingStudioModel& studio = openLoaded(makeSession());
    openClips(studio);
    studio.seek(4);
    clips()->splitButton()->click();
    refresh();
    studio.setSelectedClipID(studio.clipTimeline().segments[0].id);
    refresh();
    ASSERT_EQ(clips()->rows().size(), 2u);
    EXPECT_EQ(clips()->rows()[0]->selectionAmount(), 1);
    EXPECT_EQ(clips()->rows()[1]->selectionAmount(), 0);

    studio.setSelectedClipID(studio.clipTimeline().segments[1].id);
    refresh();
    TimelineListRow* left = clips()->rows()[0];
    TimelineListRow* picked = clips()->rows()[1];
    EXPECT_EQ(left->selectionAmount(), 1) << "it starts where it was shown";
    EXPECT_EQ(picked->selectionAmount(), 0);
    clock.advance(0.05);
    left->selectionMotion()->tick();
    picked->selectionMotion()->tick();
    EXPECT_GT(picked->selectionAmount(), 0);
    EXPECT_LT(picked->selectionAmount(), 1);
    EXPECT_LT(left->selectionAmount(), 1);
    for (int i = 0; i < 200 && (picked->selectionMotion()->isMoving() || left->selectionMotion()->isMoving()); ++i) {
        clock.advance(0.02);
        left->selectionMotion()->tick();
        picked->selectionMotion()->tick();
    }
    EXPECT_EQ(picked->selectionAmount(), 1);
    EXPECT_EQ(left->selectionAmount(), 0);

    ui::setEditorReduceMotion(true);
    studio.setSelectedClipID(studio.clipTimeline().segments[0].id);
    refresh();
    EXPECT_EQ(clips()->rows()[0]->selectionAmount(), 1) << "at once under reduce motion";
    EXPECT_EQ(clips()->rows()[1]->selectionAmount(), 0);
    ui::setEditorReduceMotion(false);
    sidebar.reset();
    // The rows of the lists built on the way, on their way out, tick on this test's clock: they go
    // before it does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::useMotionClock(nullptr);
}

TEST_F(StudioClipSectionTest, TheActionsReachTheModel) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    std::vector<foundation::Uuid> cardsFor;
    StudioSidebarServices services;
    services.transitionCard = [&](RecordingStudioModel&, const foundation::Uuid& clip) {
        cardsFor.push_back(clip);
        return new QWidget;
    };
    section = StudioSection::clip;
    makeSidebar(studio, std::move(services));
    studio.seek(4);
    clips()->splitButton()->click();
    refresh();
    ASSERT_EQ(clips()->rows().size(), 2u);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Split Clip");
    EXPECT_EQ(clips()->hint(), nullptr);

    // A row click selects its clip and puts the playhead at its start in the output.
    studio.setClipSpeed(2, studio.clipTimeline().segments[0].id);
    refresh();
    EXPECT_EQ(clips()->rows()[0]->fields().detail, "2\u00d7");
    click(clips()->rows()[1], QPoint(100, 20));
    refresh();
    EXPECT_EQ(studio.selectedClipID(), studio.clipTimeline().segments[1].id);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 2.0);  // 4 s of recording at twice the speed
    ASSERT_NE(clips()->speedChips(), nullptr);
    EXPECT_EQ(clips()->speedChips()->selected(), 2);
    EXPECT_EQ(clips()->speedWord()->text(), "Normal");
    EXPECT_EQ(clips()->transitionCard(), nullptr);  // the last clip has none

    // The chip of the speed it has changes nothing; another one is one step.
    const std::size_t steps = studio.editUndoManager().undoCount();
    clips()->speedChips()->onSelect(2);
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);
    clips()->speedChips()->onSelect(4);  // 4×
    refresh();
    EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[1].speed, 4);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Change Clip Speed");
    EXPECT_EQ(clips()->speedWord()->text(), "Sped up");

    // The first clip shows the card of the transition after it.
    click(clips()->rows()[0], QPoint(100, 20));
    refresh();
    EXPECT_NE(clips()->transitionCard(), nullptr);
    ASSERT_FALSE(cardsFor.empty());
    EXPECT_EQ(cardsFor.back(), studio.clipTimeline().segments[0].id);
}

TEST_F(StudioClipSectionTest, TheRowMenuActsOnItsOwnClip) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    openClips(studio);
    studio.splitClip(3);
    refresh();
    studio.splitClip(6);
    refresh();
    ASSERT_EQ(clips()->rows().size(), 3u);
    const auto ids = [&] {
        std::vector<foundation::Uuid> list;
        for (const auto& segment : studio.clipTimeline().segments) list.push_back(segment.id);
        return list;
    };
    const std::vector<foundation::Uuid> before = ids();
    // The first clip joins the one after it, whichever clip was selected.
    studio.selectClip(before[2]);
    refresh();
    ASSERT_NE(item(0, "Join with the Clip After"), nullptr);
    ASSERT_NE(item(2, "Join with the Clip Before"), nullptr);
    item(0, "Join with the Clip After")->trigger();
    refresh();
    EXPECT_EQ(ids(), (std::vector{before[0], before[2]}));
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Join Clips");
    // Delete removes the row's clip, not the selected one.
    studio.selectClip(before[0]);
    refresh();
    ASSERT_TRUE(item(1, "Delete Clip")->isEnabled());
    item(1, "Delete Clip")->trigger();
    refresh();
    EXPECT_EQ(ids(), std::vector{before[0]});
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Delete Clip");
}

TEST_F(StudioClipSectionTest, OwnBackgroundAndUndoAllCuts) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    openClips(studio);
    studio.splitClip(5);
    refresh();
    const foundation::Uuid second = studio.clipTimeline().segments[1].id;
    studio.setCustomCamera(true, second);  // its own camera only
    refresh();
    ASSERT_NE(item(1, "Give It Its Own Background"), nullptr);
    item(1, "Give It Its Own Background")->trigger();
    refresh();
    EXPECT_TRUE(studio.pieceLooks().at(second).hasOverrides());
    EXPECT_TRUE(studio.pieceLooks().at(second).camera.has_value());
    EXPECT_EQ(section, StudioSection::background);
    clickTab(StudioSection::clip);
    ASSERT_NE(item(1, "Change Its Background"), nullptr);
    const PieceLookTable looks = studio.pieceLooks();
    item(1, "Change Its Background")->trigger();
    EXPECT_EQ(studio.pieceLooks(), looks);
    EXPECT_EQ(section, StudioSection::background);

    clickTab(StudioSection::clip);
    ASSERT_NE(item(0, "Undo All Cuts"), nullptr);
    // Cancel changes nothing.
    item(0, "Undo All Cuts")->trigger();
    ASSERT_NE(clips()->undoAllCutsDialog(), nullptr);
    EXPECT_TRUE(sidebar->state().isConfirmingUndoAllCuts);
    EXPECT_EQ(clips()->undoAllCutsDialog()->text(), "Undo all cuts?");
    const auto button = [this](const QString& title) -> QAbstractButton* {
        for (QAbstractButton* b : clips()->undoAllCutsDialog()->buttons())
            if (b->text() == title) return b;
        return nullptr;
    };
    button("Cancel")->click();
    EXPECT_FALSE(sidebar->state().isConfirmingUndoAllCuts);
    EXPECT_EQ(studio.clipTimeline().segments.size(), 2u);
    ASSERT_TRUE(processEventsUntil([&] { return clips()->undoAllCutsDialog() == nullptr; }));
    // Confirming leaves the whole recording, selected, as one step that brings the cuts back.
    item(0, "Undo All Cuts")->trigger();
    button("Undo All Cuts")->click();
    refresh();
    ASSERT_EQ(studio.clipTimeline().segments.size(), 1u);
    EXPECT_TRUE(studio.clipTimeline().isIdentity(studio.sourceDuration()));
    EXPECT_EQ(studio.selectedClipID(), studio.clipTimeline().segments[0].id);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Reset Clips");
    studio.undo();
    EXPECT_EQ(studio.clipTimeline().segments.size(), 2u);
    // A single clip that was only sped up can still be undone to the whole recording.
    studio.resetClips();
    refresh();
    studio.setClipSpeed(2, studio.clipTimeline().segments[0].id);
    refresh();
    EXPECT_NE(item(0, "Undo All Cuts"), nullptr);
}

// --- Keystroke captions

class StudioKeysSectionTest : public StudioSidebarTest {
protected:
    fs::path sessionWithKeys() {
        const fs::path session = makeSession();
        recorder::PointerCaptureFile input;
        input.keystrokes.push_back({.time = 1, .modifiers = {"Ctrl"}, .key = "C"});
        writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
        return session;
    }
    StudioKeysSection* keys() const { return shown<StudioKeysSection>(); }
};

TEST_F(StudioKeysSectionTest, TilesPlaceTheCaptions) {
    RecordingStudioModel& studio = openLoaded(sessionWithKeys());
    ASSERT_FALSE(studio.keystrokeTimeline().events().empty());
    section = StudioSection::keys;
    makeSidebar(studio);
    studio.setShowsKeystrokes(true);
    studio.setKeystrokePlacement(RecordingKeystrokePlacement::bottomRight);
    QApplication::processEvents();
    ASSERT_EQ(keys()->tiles().size(), 3u);
    EXPECT_TRUE(keys()->tiles()[2]->isSelected());
    using P = RecordingKeystrokePlacement;
    struct Case {
        StudioKeys choice;
        bool shows;
        P placement;
    };
    // Off keeps the place; Top and Bottom always take the middle.
    for (const Case& c : {Case{StudioKeys::bottom, true, P::bottomCenter}, Case{StudioKeys::off, false, P::bottomCenter},
                          Case{StudioKeys::top, true, P::topCenter}, Case{StudioKeys::off, false, P::topCenter},
                          Case{StudioKeys::bottom, true, P::bottomCenter}}) {
        keys()->tiles()[static_cast<std::size_t>(c.choice)]->click();
        QApplication::processEvents();
        EXPECT_EQ(studio.showsKeystrokes(), c.shows);
        EXPECT_EQ(studio.keystrokePlacement(), c.placement);
        EXPECT_TRUE(keys()->tiles()[static_cast<std::size_t>(c.choice)]->isSelected());
    }
    EXPECT_EQ(studio.editUndoManager().undoCount(), 0u);
    if (const char* shots = std::getenv("KC_SHOTS")) sidebar->grab().save(QString::fromLocal8Bit(shots) + "/keys-tiles.png");
    keys()->typingSound()->click();
    EXPECT_TRUE(studio.soundEffects().typing);
    EXPECT_TRUE(studio.soundEffects().clicks);  // only the typing sound changed
}

TEST_F(StudioKeysSectionTest, WithoutKeystrokesTheEmptyStateExplains) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.setShowsKeystrokes(true);
    bool granted = false;
    bool grants = false;
    int requests = 0;
    int settingsOpened = 0;
    StudioSidebarServices services;
    services.inputMonitoring = {.isGranted = [&] { return granted; },
                                .request = [&] { ++requests; return grants; },
                                .openSettings = [&] { ++settingsOpened; }};
    section = StudioSection::keys;
    makeSidebar(studio, std::move(services));
    ASSERT_NE(keys()->emptyState(), nullptr);
    EXPECT_TRUE(keys()->tiles().empty());
    EXPECT_EQ(keys()->typingSound(), nullptr);
    EXPECT_EQ(keys()->emptyState()->titleLabel()->text(), "Show your shortcuts");
    ASSERT_NE(keys()->emptyState()->actionButton(), nullptr);
    keys()->emptyState()->actionButton()->click();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(settingsOpened, 1);  // refused: the settings open
    EXPECT_EQ(defaults().object(kInputMonitoringAskedKey), foundation::json::Value(true));
    grants = true;
    keys()->requestInputMonitoring();
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(settingsOpened, 1);
    // Granted meanwhile: nothing at all, not even the default.
    defaults().remove(kInputMonitoringAskedKey);
    granted = true;
    keys()->requestInputMonitoring();
    EXPECT_EQ(requests, 2);
    EXPECT_FALSE(defaults().hasStoredValue(kInputMonitoringAskedKey));
    clickTab(StudioSection::clip);
    clickTab(StudioSection::keys);
    EXPECT_EQ(keys()->emptyState()->titleLabel()->text(), "No shortcuts in this one");
    EXPECT_EQ(keys()->emptyState()->actionButton(), nullptr);
}

}  // namespace
}  // namespace studio::testing
