#include "notch/NotchHoverTracker.h"

#include <gtest/gtest.h>

#include "notch/NotchGeometry.h"
#include "notch/NotchPresenterOnFakes.h"

namespace notch {
namespace {

// A display with a camera housing of 200 by 32, and one without beside it.
const platform::Screen kHoused{.displayID = 1, .name = "eDP-1", .frame = {0, 0, 1512, 982},
                               .visibleFrame = {0, 32, 1512, 950}, .safeAreaTopInset = 32};
const platform::Screen kPlain{.displayID = 2, .name = "HDMI-1", .frame = {1512, 0, 1280, 800},
                              .visibleFrame = {1512, 24, 1280, 776}};
const QPointF kOnHousing{756, 10};
const QPointF kBelowTheBand{756, 300};

class NotchHoverTrackerTest : public testing::Test, public NotchPresenterOnFakes {
public:  // the case tables arrange through the fixture
    NotchHoverTrackerTest() {
        screens.setScreens({kHoused, kPlain});
        screens.setPointerLocation(kBelowTheBand);
        defaults.setBool("notchPeek", true);
    }

    // The pointer moves to `point`, as a mouse-moved event reports it.
    void moveTo(QPointF point) {
        screens.setPointerLocation(point);
        tracker.checkPeekEntry();
    }
    bool peekShows() const {
        const auto surface = presenter.currentSurface();
        return surface && surface->kind() == NotchSurface::Case::peek;
    }
    NotchNotice notice() { return {.symbol = "checkmark.circle", .title = "Saved"}; }
    // Shows the peek by resting on the housing, and lets it drop in.
    void showPeekByResting() {
        moveTo(kOnHousing);
        clock.advance(0.4);
        ASSERT_TRUE(peekShows());
    }

    bool overlayActive = false;
    int libraryRefreshes = 0;
    NotchHoverTracker tracker{{
        .presenter = presenter,
        .clock = clock,
        .scheduler = clock,
        .screens = lookup,
        .defaults = defaults,
        .isCaptureOverlayActive = [this] { return overlayActive; },
        .refreshLibrary = [this] { ++libraryRefreshes; },
    }};
};

TEST_F(NotchHoverTrackerTest, ZonesSitAtTheTopCentre) {
    const NotchGeometry geometry = NotchGeometry::fromScreen(kHoused);
    EXPECT_EQ(NotchHoverTracker::peekEntryZone(geometry), QRectF(650, -2, 212, 36));
    EXPECT_EQ(NotchHoverTracker::peekStayZone(geometry), QRectF(376, -8, 760, 48));
}

TEST_F(NotchHoverTrackerTest, RestingOnTheHousingShowsThePeekAfterTheDwell) {
    moveTo(kOnHousing);
    EXPECT_TRUE(tracker.isDwelling());
    clock.advance(0.2);
    moveTo(kOnHousing + QPointF(3, 0));  // moving inside the zone keeps the dwell
    EXPECT_FALSE(peekShows());
    clock.advance(0.15);
    EXPECT_TRUE(peekShows());
    EXPECT_EQ(libraryRefreshes, 1);
    EXPECT_EQ(presenter.screen(NotchSurface::peek())->displayID, kHoused.displayID);
}

TEST_F(NotchHoverTrackerTest, ABriefRestShowsNothing) {
    moveTo(kOnHousing);
    clock.advance(0.2);
    moveTo(kBelowTheBand);
    EXPECT_FALSE(tracker.isDwelling());
    clock.advance(1);
    EXPECT_FALSE(peekShows());
}

TEST_F(NotchHoverTrackerTest, NoDwellStartsWhereThePeekCannotShow) {
    struct Case {
        const char* name;
        QPointF pointer;
        std::function<void(NotchHoverTrackerTest&)> arrange;
    };
    const Case cases[] = {
        {"the setting is absent", kOnHousing,
         [](NotchHoverTrackerTest& t) { t.defaults.remove("notchPeek"); }},
        {"a display without a housing", QPointF(1512 + 640, 5), {}},
        {"beside the housing", QPointF(300, 10), {}},
        {"the capture overlay is open", kOnHousing,
         [](NotchHoverTrackerTest& t) { t.overlayActive = true; }},
        {"a notice shows", kOnHousing,
         [](NotchHoverTrackerTest& t) { t.presenter.showNotice(t.notice()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setBool("notchPeek", true);
        overlayActive = false;
        presenter.dismissNotice(std::nullopt);
        clock.advance(1);
        if (c.arrange) c.arrange(*this);
        moveTo(c.pointer);
        EXPECT_FALSE(tracker.isDwelling());
        clock.advance(1);
        EXPECT_FALSE(peekShows());
    }
}

TEST_F(NotchHoverTrackerTest, AfterANoticeThePointerMustMoveAgain) {
    presenter.showNotice(notice());
    moveTo(kOnHousing);
    presenter.dismissNotice(std::nullopt);
    clock.advance(1);
    EXPECT_FALSE(peekShows());  // resting still: no new dwell

    moveTo(kOnHousing + QPointF(1, 0));
    clock.advance(0.4);
    EXPECT_TRUE(peekShows());
}

TEST_F(NotchHoverTrackerTest, ThePointerWatchRunsOnlyWhereThePeekCanShow) {
    tracker.start();
    EXPECT_TRUE(tracker.isWatchingPointer());
    screens.setPointerLocation(kOnHousing);  // a move the watch sees
    clock.advance(0.5);
    EXPECT_TRUE(peekShows());

    defaults.setBool("notchPeek", false);
    EXPECT_FALSE(tracker.isWatchingPointer());
    defaults.setBool("notchPeek", true);
    EXPECT_TRUE(tracker.isWatchingPointer());

    // Displays without a housing (every Linux display): nothing is polled.
    screens.setScreens({kPlain});
    emit screens.displaysChanged();
    EXPECT_FALSE(tracker.isWatchingPointer());
}

TEST_F(NotchHoverTrackerTest, ThePeekStaysWhileThePointerIsInItsBand) {
    showPeekByResting();
    // Sideways along the top, to 374 + 5 points right of the centre.
    screens.setPointerLocation(QPointF(756 + 379, 20));
    clock.advance(2);
    EXPECT_TRUE(peekShows());
}

TEST_F(NotchHoverTrackerTest, ThePeekGoesShortlyAfterThePointerLeaves) {
    for (const QPointF outside : {QPointF(756 + 382, 20), QPointF(756, 32 + 8 + 1)}) {
        SCOPED_TRACE(outside.x());
        presenter.hidePeek();
        clock.advance(1);
        showPeekByResting();

        screens.setPointerLocation(outside);
        clock.advance(0.1);  // the first tick that finds it outside
        clock.advance(0.3);
        EXPECT_TRUE(peekShows());
        clock.advance(0.2);
        EXPECT_FALSE(peekShows());
        EXPECT_FALSE(presenter.isPeekShown());
    }
}

TEST_F(NotchHoverTrackerTest, ComingBackInForgetsWhenThePointerLeft) {
    showPeekByResting();
    screens.setPointerLocation(QPointF(756, 300));
    clock.advance(0.35);
    screens.setPointerLocation(kOnHousing);
    clock.advance(0.1);
    screens.setPointerLocation(QPointF(756, 300));
    clock.advance(0.35);
    EXPECT_TRUE(peekShows());
    clock.advance(0.3);
    EXPECT_FALSE(peekShows());
}

TEST_F(NotchHoverTrackerTest, ANoticeReplacesThePeekForGood) {
    showPeekByResting();
    presenter.showNotice(notice());
    clock.advance(0.2);
    EXPECT_FALSE(presenter.isPeekShown());
    presenter.dismissNotice(std::nullopt);
    clock.advance(1);
    EXPECT_FALSE(presenter.currentSurface());
}

class RecordingPillHoverTest : public NotchHoverTrackerTest {
protected:
    RecordingPillHoverTest() {
        defaults.remove("notchPeek");
        presenter.showRecordingIndicator(kHoused.displayID);
        clock.advance(0.05);  // presented
    }
    QRectF pillZone(bool expanded) const {
        return NotchHoverTracker::recordingPillZone(NotchGeometry::fromScreen(kHoused), expanded);
    }
    bool expanded() const { return presenter.state().isRecordingPillExpanded(); }
};

TEST_F(RecordingPillHoverTest, ThePillWidensAtTheFirstTickUnderThePointer) {
    EXPECT_LT(pillZone(false).width(), pillZone(true).width());
    screens.setPointerLocation(pillZone(false).center());
    clock.advance(0.1);
    EXPECT_TRUE(expanded());
}

TEST_F(RecordingPillHoverTest, APointerOnTheCompactStopLeavesThePillCompact) {
    // The bar has no button where the compact Stop is: growing under a pointer that came to
    // click it would move Stop away from the click.
    const QRectF compact = pillZone(false);
    const QRectF stop = NotchHoverTracker::compactStopZone(NotchGeometry::fromScreen(kHoused));
    ASSERT_TRUE(compact.contains(stop));
    const struct {
        const char* name;
        QPointF at;
    } onStop[] = {
        {"the button", stop.center()},
        {"the zone's bottom edge under the button", QPointF(stop.center().x(), compact.bottom() - 0.5)},
        {"the zone's right edge", QPointF(compact.right() - 0.5, stop.center().y())},
        {"just left of the button", QPointF(stop.left() + 0.5, stop.center().y())},
    };
    for (const auto& c : onStop) {
        SCOPED_TRACE(c.name);
        screens.setPointerLocation(c.at);
        clock.advance(1);
        EXPECT_FALSE(expanded());
    }
    // Moving on to the meter and the time: the pill grows.
    screens.setPointerLocation(QPointF(stop.left() - 2, stop.center().y()));
    clock.advance(0.1);
    EXPECT_TRUE(expanded());
    // Once grown, the pointer back where Stop was keeps the bar.
    screens.setPointerLocation(stop.center());
    clock.advance(1);
    EXPECT_TRUE(expanded());
}

TEST_F(RecordingPillHoverTest, ThePillShrinksShortlyAfterThePointerLeaves) {
    screens.setPointerLocation(pillZone(false).center());
    clock.advance(0.1);
    ASSERT_TRUE(expanded());

    // Off to the side of the compact pill but still on the bar: it stays wide.
    screens.setPointerLocation(QPointF(pillZone(true).right() - 2, pillZone(true).center().y()));
    clock.advance(1);
    EXPECT_TRUE(expanded());

    screens.setPointerLocation(kBelowTheBand);
    clock.advance(0.1);
    clock.advance(0.2);
    screens.setPointerLocation(pillZone(true).center());  // back before the delay
    clock.advance(0.1);
    screens.setPointerLocation(kBelowTheBand);
    clock.advance(0.3);
    EXPECT_TRUE(expanded());
    clock.advance(0.2);
    EXPECT_FALSE(expanded());
}

TEST_F(RecordingPillHoverTest, ASheetOverThePillReturnsItToCompact) {
    screens.setPointerLocation(pillZone(false).center());
    clock.advance(0.1);
    ASSERT_TRUE(expanded());
    presenter.expand(NotchSurface::home());
    clock.advance(0.1);
    EXPECT_FALSE(expanded());
}

TEST_F(RecordingPillHoverTest, HidingWhileExpandedCollapsesThePillAsAnObservedChange) {
    screens.setPointerLocation(pillZone(false).center());
    clock.advance(0.1);
    ASSERT_TRUE(expanded());
    int collapses = 0;
    QObject::connect(&presenter.state(), &NotchState::isRecordingPillExpandedChanged, [&] {
        if (!expanded()) ++collapses;
    });
    presenter.hideRecordingIndicator();
    presenter.hideRecordingIndicator();  // the second changes nothing
    EXPECT_EQ(collapses, 1);
    EXPECT_FALSE(expanded());
}

TEST_F(RecordingPillHoverTest, HidingThePillStopsThePoll) {
    presenter.hideRecordingIndicator();
    clock.advance(1);
    const int pending = clock.pendingCount();
    clock.advance(1);
    EXPECT_EQ(clock.pendingCount(), pending);
    screens.setPointerLocation(pillZone(false).center());
    clock.advance(0.5);
    EXPECT_FALSE(expanded());
}

}  // namespace
}  // namespace notch
