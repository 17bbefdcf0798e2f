#include "notch/NotchPresenter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include "platform/ScreenLookup.h"
#include "ui/widgets/SurfaceWindowPresenter.h"
#include "foundation/Clock.h"
#include "notch/FakeNotchPanel.h"
#include "notch/NotchCaptureExclusion.h"
#include "notch/NotchLibraryLink.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreenProvider.h"

namespace notch {
namespace {

using namespace std::chrono_literals;

// Two displays side by side; the first has a top panel of 24.
const platform::Screen kScreenA{.displayID = 1, .name = "DP-1", .frame = {0, 0, 1512, 982},
                                .visibleFrame = {0, 24, 1512, 958}};
const platform::Screen kScreenB{.displayID = 2, .name = "HDMI-1", .frame = {1512, 0, 1280, 800},
                                .visibleFrame = {1512, 0, 1280, 800}};
const QPointF kOnA{100, 100};
const QPointF kOnB{1600, 100};

class FakeLibraryLink final : public NotchLibraryLink {
public:
    void refresh() override { ++refreshes; }
    void setFilter(std::string_view filter) override { filters.emplace_back(filter); }
    bool collapseSelection() override {
        if (selectedCount <= 1) return false;
        selectedCount = 1;
        return true;
    }
    bool windowShowsCaptures() const override { return page == "captures"; }
    void showCapturesInWindow() override { page = "captures"; }
    void showSettingsInWindow() override { page = "settings/capture"; }

    int refreshes = 0;
    std::vector<std::string> filters;
    int selectedCount = 0;
    std::string page = "captures";
};

class FakeCaptureExclusion final : public NotchCaptureExclusion {
public:
    void registerWindow(QWidget*) override { ++registrations; }
    void setScreenshotWindow(QWidget*, bool member) override {
        membershipChanges.push_back(member);
    }
    bool leavesOutOfRecordings(const QWidget*) const override { return leavesOut; }

    bool leavesOut = true;  // recordings leave the notch's window out (our controls aren't let in)
    int registrations = 0;
    std::vector<bool> membershipChanges;
};

// A presenter on fakes: two screens, the pointer on the first, an in-memory settings store.
struct Harness {
    Harness() {
        screens.setScreens({kScreenA, kScreenB});
        screens.setPointerLocation(kOnA);
    }

    NotchNotice notice(std::optional<std::chrono::duration<double>> duration = std::nullopt,
                       bool isPrompt = false) {
        return {.symbol = "checkmark.circle", .title = "Saved", .isPrompt = isPrompt,
                .duration = duration};
    }
    NotchNotice prompt() { return notice(std::nullopt, true); }
    std::string shownId() const {
        const auto surface = presenter.currentSurface();
        return surface ? surface->id() : "none";
    }

    foundation::FakeClock clock;
    platform::FakeScreenProvider screens;
    platform::ScreenLookup lookup{screens};
    platform::Defaults defaults;
    FakeLibraryLink library;
    FakeCaptureExclusion exclusion;
    ui::SurfaceWindowPresenter windows{defaults, [](auto) { return new QLabel("Library"); }};
    FakeNotchPanel* panel = nullptr;
    int panelsMade = 0;
    std::vector<bool> expandedReports;
    NotchPresenter presenter{{
        .clock = clock,
        .scheduler = clock,
        .screens = lookup,
        .defaults = defaults,
        .makePanel = [this](NotchState&, NotchPanelDelegate&) {
            auto made = std::make_unique<FakeNotchPanel>();
            panel = made.get();
            ++panelsMade;
            return std::unique_ptr<NotchPanelControl>(std::move(made));
        },
        .showLibraryWindow = [this] { windows.show(ui::SurfaceWindowPresenter::Surface::library); },
        .library = &library,
        .captureExclusion = &exclusion,
    }};
};

std::unique_ptr<QApplication> applicationIfNeeded() {
    static int argc = 1;
    static char arg0[] = "kc_notch_tests";
    static char* argv[] = {arg0, nullptr};
    if (QCoreApplication::instance()) return nullptr;
    return std::make_unique<QApplication>(argc, argv);
}

class NotchPresenterTest : public testing::Test {
protected:
    NotchPresenterTest() {
        presenter.setOnExpandedChange([this](bool e) { h.expandedReports.push_back(e); });
    }

    std::unique_ptr<QApplication> m_app = applicationIfNeeded();
    Harness h;
    NotchPresenter& presenter = h.presenter;
    NotchState& state = h.presenter.state();
};

TEST_F(NotchPresenterTest, ShowsOneSurfaceByPriority) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> arrange;
        std::string shown;  // id, or "notice" for any notice
    };
    const Case cases[] = {
        {"nothing wanted", [](Harness&) {}, "none"},
        {"peek alone", [](Harness& t) { t.presenter.showPeek(std::nullopt); }, "peek"},
        {"recording covers the peek",
         [](Harness& t) {
             t.presenter.showPeek(std::nullopt);
             t.presenter.showRecordingIndicator(1);
         },
         "recording"},
        {"scrolling wins over recording",
         [](Harness& t) {
             t.presenter.showRecordingIndicator(1);
             t.presenter.showScrollingIndicator(1);
         },
         "scrolling"},
        {"a notice covers the pills",
         [](Harness& t) {
             t.presenter.showScrollingIndicator(1);
             t.presenter.showNotice(t.notice());
         },
         "notice"},
        {"a sheet covers a prompt",
         [](Harness& t) {
             t.presenter.showRecordingIndicator(1);
             t.presenter.showNotice(t.prompt());
             t.presenter.expand(NotchSurface::home());
         },
         "home"},
        {"hiding the scrolling pill reveals the recording pill",
         [](Harness& t) {
             t.presenter.showRecordingIndicator(1);
             t.presenter.showScrollingIndicator(1);
             t.presenter.hideScrollingIndicator();
         },
         "recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        c.arrange(t);
        const std::string shown = t.shownId();
        EXPECT_EQ(shown.starts_with("notice-") ? "notice" : shown, c.shown);
        t.clock.advance(1);
        const auto& drawn = t.presenter.state().surface();
        EXPECT_EQ(drawn ? drawn->id() : "none", t.shownId());
    }
}

// A notice still on screen as a recording begins would be in its first frames over the pill:
// it goes, unless recordings may show our controls. A notice posted once the recording runs
// shows over the pill as ever.
TEST_F(NotchPresenterTest, ANoticeFromBeforeARecordingGivesWayToThePill) {
    struct Case {
        const char* name;
        bool leavesOut;
        bool kept;
    };
    const Case cases[] = {
        {"our controls left out of recordings", true, false},
        {"our controls let into recordings", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.exclusion.leavesOut = c.leavesOut;
        t.presenter.showNotice(t.notice(8s));
        t.clock.advance(1);
        t.presenter.showRecordingIndicator(1);
        EXPECT_EQ(t.presenter.notice().has_value(), c.kept);
        EXPECT_EQ(t.shownId().starts_with("notice-") ? "notice" : t.shownId(),
                  c.kept ? "notice" : "recording");

        const NotchNotice during = t.notice(4s);
        t.presenter.showNotice(during);
        t.presenter.showRecordingIndicator(1);  // the pill asked for again as the recording starts
        EXPECT_EQ(t.shownId(), "notice-" + during.id.toString());
        t.clock.advance(4);
        EXPECT_EQ(t.shownId(), "recording");
    }
}

TEST_F(NotchPresenterTest, WhileASheetIsOpenOnlyAPromptGetsThrough) {
    presenter.showLibrary(std::nullopt, std::nullopt, /*fromNotch=*/true);
    presenter.toggleLibraryExpanded();
    h.clock.advance(1);
    const int keyBefore = h.panel->makeKeyCount;

    presenter.showNotice(h.notice(4s));
    EXPECT_FALSE(presenter.notice());
    EXPECT_EQ(h.shownId(), "library");
    EXPECT_EQ(h.clock.pendingCount(), 0) << "a dropped notice schedules nothing";

    const NotchNotice prompt = h.prompt();
    presenter.showNotice(prompt);
    EXPECT_FALSE(presenter.isExpanded());
    EXPECT_EQ(h.shownId(), "notice-" + prompt.id.toString());
    EXPECT_TRUE(state.isLibraryExpanded()) << "a prompt ends the sheet without a collapse";
    EXPECT_EQ(h.expandedReports, (std::vector<bool>{true, false}));
    h.clock.advance(1);
    EXPECT_EQ(state.surface(), NotchSurface::notice(prompt));
    EXPECT_EQ(h.panel->makeKeyCount, keyBefore) << "a notice never takes the keyboard";
}

TEST_F(NotchPresenterTest, OpeningASheetRemovesAPlainNoticeButKeepsAPrompt) {
    presenter.showNotice(h.notice(4s));
    presenter.expand(NotchSurface::home());
    EXPECT_FALSE(presenter.notice());
    presenter.collapse();
    EXPECT_EQ(h.shownId(), "none");

    const NotchNotice prompt = h.prompt();
    presenter.showNotice(prompt);
    presenter.expand(NotchSurface::home());
    EXPECT_EQ(h.shownId(), "home");
    presenter.collapse();
    EXPECT_EQ(h.shownId(), "notice-" + prompt.id.toString());
}

TEST_F(NotchPresenterTest, TimedNoticesDismissThemselvesOnTheClock) {
    presenter.showNotice(h.notice(4s));
    h.clock.advance(3.9);
    EXPECT_TRUE(presenter.notice());
    h.clock.advance(0.2);
    EXPECT_FALSE(presenter.notice());
    EXPECT_TRUE(state.surface()) << "the content lifts out before the panel goes";
    h.clock.advance(NotchPresenter::kLiftOutDuration);
    EXPECT_FALSE(h.panel->isVisible());
    EXPECT_FALSE(state.surface());

    // A replaced notice's timer never removes its successor.
    presenter.showNotice(h.notice(2s));
    h.clock.advance(1);
    const NotchNotice second = h.notice();
    presenter.showNotice(second);
    h.clock.advance(10);
    ASSERT_TRUE(presenter.notice());
    EXPECT_EQ(*presenter.notice(), second);
}

TEST_F(NotchPresenterTest, DismissNoticeById) {
    const NotchNotice shown = h.notice();
    presenter.showNotice(shown);
    presenter.dismissNotice(h.notice().id);
    EXPECT_TRUE(presenter.notice()) << "another id changes nothing";
    presenter.dismissNotice(shown.id);
    EXPECT_FALSE(presenter.notice());

    presenter.showNotice(h.notice());
    presenter.dismissNotice(std::nullopt);
    EXPECT_FALSE(presenter.notice()) << "none removes whatever is shown";
}

TEST_F(NotchPresenterTest, UpdateNoticeChangesOnlyTheNoticeShown) {
    NotchNotice shown = h.notice();
    presenter.showNotice(shown);
    shown.title = "Uploading… 42%";
    presenter.updateNotice(shown);
    ASSERT_TRUE(presenter.notice());
    EXPECT_EQ(presenter.notice()->title, "Uploading… 42%");

    // Once another notice took its place, or none is shown, it is not brought back.
    const NotchNotice next = h.notice();
    presenter.showNotice(next);
    presenter.updateNotice(shown);
    EXPECT_EQ(*presenter.notice(), next);
    presenter.dismissNotice(std::nullopt);
    presenter.updateNotice(shown);
    EXPECT_FALSE(presenter.notice());
}

TEST_F(NotchPresenterTest, CollapseThenPerformWaitsForTheSheetToGo) {
    int runs = 0;
    presenter.collapse([&] { ++runs; });
    EXPECT_EQ(runs, 1) << "nothing expanded: at once";

    presenter.expand(NotchSurface::home());
    h.clock.advance(1);
    presenter.collapse([&] { ++runs; });
    EXPECT_FALSE(presenter.isExpanded());
    h.clock.advance(NotchPresenter::kCollapseDelay - 0.01);
    EXPECT_EQ(runs, 1);
    h.clock.advance(0.02);
    EXPECT_EQ(runs, 2);
}

TEST_F(NotchPresenterTest, PerformWithNotchCollapsedReopensTheSameSheet) {
    presenter.expand(NotchSurface::settings());
    h.clock.advance(1);
    bool ranWhileCollapsed = false;
    presenter.performWithNotchCollapsed([&] { ranWhileCollapsed = !presenter.isExpanded(); });
    h.clock.advance(NotchPresenter::kCollapseDelay);
    EXPECT_TRUE(ranWhileCollapsed);
    EXPECT_EQ(presenter.expanded(), NotchSurface::settings());
}

TEST_F(NotchPresenterTest, StaleDelayedStepsDoNothing) {
    int presentedChanges = 0;
    QObject::connect(&state, &NotchState::isPresentedChanged, [&] { ++presentedChanges; });

    // Shown and taken away before the present step runs: it must not present.
    const NotchNotice first = h.notice();
    presenter.showNotice(first);
    presenter.dismissNotice(first.id);
    h.clock.advance(0);
    EXPECT_EQ(presentedChanges, 0);
    EXPECT_TRUE(h.panel->isVisible());
    h.clock.advance(NotchPresenter::kCollapseDelay);
    EXPECT_FALSE(h.panel->isVisible());

    // A new notice during a hide: the hide's end must not order the panel out.
    presenter.showNotice(h.notice());
    h.clock.advance(0);
    presenter.dismissNotice(std::nullopt);
    EXPECT_FALSE(state.isPresented());
    const NotchNotice third = h.notice();
    presenter.showNotice(third);
    h.clock.advance(2);
    EXPECT_TRUE(h.panel->isVisible());
    EXPECT_TRUE(state.isPresented());
    EXPECT_EQ(state.surface(), NotchSurface::notice(third));
    EXPECT_EQ(h.panel->orderOutCount, 1);
}

TEST_F(NotchPresenterTest, SwitchingInPlaceGrowsThenShrinksThePanel) {
    presenter.expand(NotchSurface::library());
    h.clock.advance(1);
    const QRectF libraryFrame = h.panel->frame();
    EXPECT_EQ(libraryFrame.size(), QSizeF(1304, 759));

    presenter.expand(NotchSurface::settings());
    EXPECT_EQ(h.panel->frame(), libraryFrame) << "kept at the larger size during the switch";
    EXPECT_EQ(state.surface(), NotchSurface::settings());
    EXPECT_TRUE(presenter.isSwitching());
    h.clock.advance(NotchPresenter::kSwitchDuration);
    EXPECT_EQ(h.panel->frame().size(), QSizeF(844, 612));
    EXPECT_FALSE(presenter.isSwitching());
    EXPECT_EQ(h.panel->orderOutCount, 0);
}

TEST_F(NotchPresenterTest, PanelFrameHangsFromTheTopCentre) {
    struct Case {
        const char* name;
        NotchSurface surface;
        NotchGeometry geometry;
        QRectF frame;
    };
    const NotchGeometry screen1512{.screenFrame = {0, 0, 1512, 982}};
    const Case cases[] = {
        // The expanded size is used even while the library is compact.
        {"library on 1512 by 982", NotchSurface::library(), screen1512, {104, 0, 1304, 759}},
        {"never wider than the screen", NotchSurface::home(),
         {.screenFrame = {1512, 0, 800, 600}}, {1512, 0, 800, 250}},
        // 201 + 240 + 64 = 505 rounds up to the even 506.
        {"odd width rounds up to even", NotchSurface::scrolling(),
         {.screenFrame = {0, 0, 1280, 800}, .notch = {201, 37.5}, .menuBarHeight = 37.5},
         {387, 0, 506, 70}},
        {"the recording pill counts as expanded", NotchSurface::recording(), screen1512,
         {404, 0, 704, 116}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF size = NotchPresenter::panelSize(c.surface, c.geometry);
        EXPECT_EQ(NotchPresenter::panelFrame(size, c.geometry), c.frame);
    }

    presenter.expand(NotchSurface::library());
    EXPECT_FALSE(state.isLibraryExpanded());
    EXPECT_EQ(h.panel->frame(), QRectF(104, 0, 1304, 759));
}

TEST_F(NotchPresenterTest, ChoosesTheScreenOfTheRunningCapture) {
    presenter.showRecordingIndicator(1);
    presenter.showScrollingIndicator(2);
    h.clock.advance(1);
    EXPECT_EQ(state.geometry().screenFrame, kScreenB.frame);

    presenter.showNotice(h.notice());
    h.clock.advance(1);
    EXPECT_EQ(state.geometry().screenFrame, kScreenB.frame) << "notices follow the capture";

    presenter.hideScrollingIndicator();
    h.clock.advance(1);
    EXPECT_EQ(state.geometry().screenFrame, kScreenA.frame) << "then the recording's display";

    presenter.dismissNotice(std::nullopt);
    h.screens.setPointerLocation(kOnB);
    presenter.showRecordingIndicator(99);
    h.clock.advance(1);
    EXPECT_EQ(state.geometry().screenFrame, kScreenB.frame) << "unknown display: pointer screen";

    // Headless: nothing can show, and nothing breaks.
    Harness headless;
    headless.screens.setScreens({});
    headless.presenter.showNotice(headless.notice());
    headless.clock.advance(1);
    EXPECT_EQ(headless.panelsMade, 0);
    EXPECT_FALSE(headless.presenter.state().surface());
}

// The screens change under a shown pill (a monitor resized or split while recording): it hangs
// from the top centre of its screen as it is now, without waiting for another update.
TEST_F(NotchPresenterTest, AShownSurfaceFollowsItsScreenWhenTheScreensChange) {
    presenter.showRecordingIndicator(1);
    h.clock.advance(1);
    ASSERT_EQ(state.geometry().screenFrame, kScreenA.frame);
    const double centre = h.panel->frame().center().x();

    platform::Screen narrower = kScreenA;
    narrower.frame = narrower.visibleFrame = {0, 0, 1200, 982};
    h.screens.setScreens({narrower, kScreenB});
    h.clock.advance(1);
    EXPECT_EQ(state.geometry().screenFrame, narrower.frame);
    EXPECT_EQ(h.panel->frame().center().x(), 600) << "was at " << centre;
    EXPECT_TRUE(state.isPresented());

    // Nothing shown: a change shows nothing.
    presenter.hideRecordingIndicator();
    h.clock.advance(1);
    h.screens.setScreens({kScreenA, kScreenB});
    h.clock.advance(1);
    EXPECT_FALSE(state.surface());
}

TEST_F(NotchPresenterTest, ANoticeMovesToTheScreenUnderThePointer) {
    presenter.showNotice(h.notice());
    h.clock.advance(0);
    ASSERT_TRUE(state.isPresented());
    const QRectF onA = h.panel->frame();

    h.screens.setPointerLocation(kOnB);
    presenter.update();
    EXPECT_FALSE(state.isPresented()) << "lifts out on the old screen first";
    EXPECT_EQ(h.panel->frame(), onA);
    h.clock.advance(NotchPresenter::kLiftOutDuration);
    EXPECT_EQ(h.panel->orderOutCount, 1);
    EXPECT_TRUE(h.panel->isVisible());
    EXPECT_EQ(state.geometry().screenFrame, kScreenB.frame);
    EXPECT_EQ(h.panel->frame(), QRectF(1512 + 640 - 202, 0, 404, 88));
    h.clock.advance(0);
    EXPECT_TRUE(state.isPresented());
}

TEST_F(NotchPresenterTest, OutsideClicksAndEscapeCloseASheet) {
    h.library.selectedCount = 3;
    presenter.showLibrary(std::nullopt, std::nullopt, /*fromNotch=*/true);
    EXPECT_TRUE(h.panel->watchesOutsideClicks);

    presenter.handleMouseDown(ClickTarget::panel);
    presenter.handleMouseDown(ClickTarget::statusItem);
    EXPECT_EQ(presenter.handleEscapeKey(KeyFocus::textInput), EventDisposition::deliver);
    EXPECT_TRUE(presenter.isShowingLibrary());

    EXPECT_EQ(presenter.handleEscapeKey(KeyFocus::other), EventDisposition::consume);
    EXPECT_EQ(h.library.selectedCount, 1);
    EXPECT_TRUE(presenter.isShowingLibrary()) << "the first Escape only narrows the selection";
    EXPECT_EQ(presenter.handleEscapeKey(KeyFocus::other), EventDisposition::deliver);
    EXPECT_FALSE(presenter.isExpanded());
    EXPECT_FALSE(h.panel->watchesOutsideClicks);
    EXPECT_EQ(presenter.lastOutsideClickDismissal(), h.clock.now());

    presenter.expand(NotchSurface::home());
    h.clock.advance(5);
    presenter.handleMouseDown(ClickTarget::elsewhere);
    EXPECT_FALSE(presenter.isExpanded());
    EXPECT_EQ(presenter.lastOutsideClickDismissal(), h.clock.now());
    EXPECT_EQ(presenter.handleEscapeKey(KeyFocus::other), EventDisposition::deliver);
}

TEST_F(NotchPresenterTest, PlacementDecidesBetweenWindowAndSheet) {
    const auto libraryWindow = [&] {
        return h.windows.window(ui::SurfaceWindowPresenter::Surface::library);
    };
    h.library.page = "settings/capture";
    presenter.showLibrary("recordings", std::nullopt, /*fromNotch=*/false);
    EXPECT_FALSE(presenter.isExpanded());
    ASSERT_TRUE(libraryWindow());
    EXPECT_TRUE(libraryWindow()->isVisible());
    EXPECT_EQ(h.library.page, "captures");
    EXPECT_EQ(h.library.filters, std::vector<std::string>{"recordings"});
    EXPECT_EQ(h.library.refreshes, 1);

    presenter.expand(NotchSurface::settings());
    presenter.showSettings(/*fromNotch=*/false);
    EXPECT_FALSE(presenter.isExpanded()) << "the notch settings sheet closes";
    EXPECT_EQ(h.library.page, "settings/capture");

    h.defaults.setString("surfacePlacement", "notch");
    presenter.showLibrary(std::nullopt, kScreenB, /*fromNotch=*/false);
    EXPECT_TRUE(presenter.isShowingLibrary());
    EXPECT_EQ(state.geometry().screenFrame, kScreenB.frame);
    presenter.showSettings(/*fromNotch=*/false);
    EXPECT_EQ(presenter.expanded(), NotchSurface::settings());
    EXPECT_EQ(state.geometry().screenFrame, kScreenB.frame) << "a switch keeps the sheet's screen";
}

// An editor's Library button: in the notch it opens the sheet and closes it again; with the
// Library in its window it brings the window up each time.
TEST_F(NotchPresenterTest, TheEditorsLibraryButtonToggles) {
    h.defaults.setString("surfacePlacement", "notch");
    presenter.toggleLibrary();
    EXPECT_TRUE(presenter.isShowingLibrary());
    presenter.toggleLibrary();
    EXPECT_FALSE(presenter.isExpanded());
    EXPECT_EQ(h.library.refreshes, 2);

    h.defaults.setString("surfacePlacement", "window");
    presenter.toggleLibrary();
    presenter.toggleLibrary();
    const auto* window = h.windows.window(ui::SurfaceWindowPresenter::Surface::library);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(NotchPresenterTest, ToggleHomeFromTheTray) {
    presenter.toggleHome(kScreenB);
    EXPECT_EQ(presenter.expanded(), NotchSurface::home());
    EXPECT_EQ(h.library.refreshes, 1);
    EXPECT_EQ(state.geometry().screenFrame, kScreenB.frame);
    EXPECT_GE(h.panel->makeKeyCount, 1);
    presenter.toggleHome(std::nullopt);
    EXPECT_FALSE(presenter.isExpanded());
    EXPECT_EQ(h.expandedReports, (std::vector<bool>{true, false}));
}

TEST_F(NotchPresenterTest, OnlySheetsShowInScreenshots) {
    presenter.showNotice(h.notice());
    EXPECT_EQ(h.panelsMade, 1);
    EXPECT_TRUE(h.exclusion.membershipChanges.empty());
    presenter.expand(NotchSurface::home());
    presenter.expand(NotchSurface::library());
    presenter.collapse();
    presenter.showNotice(h.notice());
    EXPECT_EQ(h.exclusion.membershipChanges, (std::vector<bool>{true, false}));
    EXPECT_GE(h.exclusion.registrations, 2) << "registered when made and again at a fresh show";
    EXPECT_EQ(h.panelsMade, 1);
}

}  // namespace
}  // namespace notch
