#include "capture/AreaSelection.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

// Display 1 is 1440 × 900 points at scale 2; display 2 (1920 × 1080 at scale 1) sits to its
// right. Window frames are global, front to back; "Browser" spans both displays.
constexpr std::uint32_t kLeftScreen = 1;
constexpr std::uint32_t kRightScreen = 2;
const OverlayWindow kNotes{10, "Notes", {100, 100, 300, 200}};
const OverlayWindow kBrowser{11, "Browser", {1300, 50, 400, 300}};

platform::Screen screen(std::uint32_t id, QRectF frame, double scale) {
    platform::Screen s;
    s.displayID = id;
    s.frame = frame;
    s.visibleFrame = frame;
    s.scaleFactor = scale;
    return s;
}

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_DOUBLE_EQ(actual.x(), expected.x());
    EXPECT_DOUBLE_EQ(actual.y(), expected.y());
    EXPECT_DOUBLE_EQ(actual.width(), expected.width());
    EXPECT_DOUBLE_EQ(actual.height(), expected.height());
}

class AreaSelectionTest : public testing::Test {
protected:
    void SetUp() override { start(AspectLock::free, KeyState::up); }

    void start(AspectLock lock, KeyState shift) {
        m_selection.begin({screen(kLeftScreen, {0, 0, 1440, 900}, 2),
                           screen(kRightScreen, {1440, 0, 1920, 1080}, 1)},
                          {kNotes, kBrowser}, lock, shift);
    }

    SelectionEffect drag(QPointF from, QPointF to, std::uint32_t display = kLeftScreen) {
        m_selection.mouseDown(display, from, 1);
        m_selection.mouseDragged(display, to);
        return m_selection.mouseUp(display, to);
    }

    // An adjusted area, as a finished drag leaves it.
    void selectArea(const QRectF& rect) {
        m_selection.commit(kLeftScreen, Picked::area(), rect);
        ASSERT_EQ(m_selection.phase(), Phase::adjusting);
    }

    AreaSelection m_selection;
};

TEST_F(AreaSelectionTest, DragOutCommitsAnAreaSnappedToPixels) {
    start(AspectLock::widescreen, KeyState::up);
    m_selection.mouseDown(kLeftScreen, {100, 100}, 1);
    EXPECT_EQ(m_selection.mouseDragged(kLeftScreen, {300, 150}), SelectionEffect::redraw);
    EXPECT_EQ(m_selection.phase(), Phase::dragging);
    EXPECT_TRUE(m_selection.showsLoupe());
    EXPECT_FALSE(m_selection.hover().has_value());

    EXPECT_EQ(m_selection.mouseUp(kLeftScreen, {300, 150}), SelectionEffect::committed);
    EXPECT_EQ(m_selection.phase(), Phase::adjusting);
    EXPECT_EQ(m_selection.picked(), Picked::area());
    EXPECT_EQ(m_selection.selectionDisplayID(), kLeftScreen);
    expectRect(m_selection.selection(), {100, 100, 200, 112.5});
    EXPECT_FALSE(m_selection.showsLoupe());
}

TEST_F(AreaSelectionTest, ADragNeverLeavesTheDisplayOfThePress) {
    drag({1400, 800}, {1600, 950});
    EXPECT_EQ(m_selection.selectionDisplayID(), kLeftScreen);
    expectRect(m_selection.selection(), {1400, 800, 40, 100});
}

TEST_F(AreaSelectionTest, TheLastPixelColumnAndRowReachTheDisplaysFarEdges) {
    // The pointer rests at most on the last pixel: (1919, 1079) at scale 1, (1439.5, 899.5)
    // at scale 2. A pixel short of it stays where it is.
    struct Case {
        const char* name;
        std::uint32_t display;
        QPointF from;
        QPointF to;
        QRectF selected;
    };
    const Case cases[] = {
        {"bottom-right corner, scale 1", kRightScreen, {1500, 900}, {1919, 1079}, {1500, 900, 420, 180}},
        {"a pixel short of it", kRightScreen, {1500, 900}, {1918, 1078}, {1500, 900, 418, 178}},
        {"bottom-right corner, scale 2", kLeftScreen, {1000, 700}, {1439.5, 899.5}, {1000, 700, 440, 200}},
        {"half a point short, scale 2", kLeftScreen, {1000, 700}, {1439, 899}, {1000, 700, 439, 199}},
        {"right edge only", kRightScreen, {1500, 900}, {1919, 1000}, {1500, 900, 420, 100}},
        {"towards the top-left corner", kRightScreen, {420, 180}, {0, 0}, {0, 0, 420, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(AspectLock::free, KeyState::up);
        EXPECT_EQ(drag(c.from, c.to, c.display), SelectionEffect::committed);
        expectRect(m_selection.selection(), c.selected);
    }

    // A resize by the bottom-right handle reaches the corner too.
    start(AspectLock::free, KeyState::up);
    m_selection.commit(kRightScreen, Picked::area(), {1500, 900, 100, 100});
    m_selection.mouseDown(kRightScreen, {1600, 1000}, 1);
    m_selection.mouseDragged(kRightScreen, {1919, 1079});
    m_selection.mouseUp(kRightScreen, {1919, 1079});
    expectRect(m_selection.selection(), {1500, 900, 420, 180});
}

TEST_F(AreaSelectionTest, AShortPressIsAClickThatPicksTheWindowWhileIdle) {
    EXPECT_EQ(drag({150, 150}, {152, 151}), SelectionEffect::committed);  // moved under 3 pt
    EXPECT_EQ(m_selection.picked(), Picked::ofWindow(kNotes));
    expectRect(m_selection.selection(), {100, 100, 300, 200});

    // While adjusting, a click outside the selection does nothing.
    EXPECT_EQ(drag({800, 700}, {801, 700}), SelectionEffect::none);
    EXPECT_EQ(m_selection.picked(), Picked::ofWindow(kNotes));
    expectRect(m_selection.selection(), {100, 100, 300, 200});
}

TEST_F(AreaSelectionTest, AClickWhereNoWindowLiesStaysIdle) {
    EXPECT_EQ(drag({800, 700}, {800, 700}), SelectionEffect::none);
    EXPECT_EQ(m_selection.phase(), Phase::idle);
}

TEST_F(AreaSelectionTest, WindowPickModeNeverDrawsAndPicksUnderTheRelease) {
    EXPECT_EQ(m_selection.setPickMode(PickMode::window), SelectionEffect::redraw);
    m_selection.mouseDown(kLeftScreen, {800, 700}, 1);
    EXPECT_EQ(m_selection.mouseDragged(kLeftScreen, {150, 150}), SelectionEffect::none);
    EXPECT_EQ(m_selection.phase(), Phase::idle);
    EXPECT_EQ(m_selection.mouseUp(kLeftScreen, {150, 150}), SelectionEffect::committed);
    EXPECT_EQ(m_selection.picked(), Picked::ofWindow(kNotes));
}

TEST_F(AreaSelectionTest, PickModeChangesOnlyWhileIdle) {
    selectArea({100, 100, 200, 100});
    EXPECT_EQ(m_selection.setPickMode(PickMode::window), SelectionEffect::none);
    EXPECT_EQ(m_selection.pickMode(), PickMode::area);
}

TEST_F(AreaSelectionTest, ADragEndingTooSmallIsDroppedAndHoversTheWindowAgain) {
    EXPECT_EQ(drag({120, 120}, {123, 200}), SelectionEffect::reset);  // 3 pt wide
    EXPECT_EQ(m_selection.phase(), Phase::idle);
    EXPECT_FALSE(m_selection.selectionDisplayID().has_value());
    ASSERT_TRUE(m_selection.hover().has_value());
    EXPECT_EQ(m_selection.hover()->window, kNotes);
}

TEST_F(AreaSelectionTest, DoubleClickConfirmsOnlyNearTheSelection) {
    struct Case {
        const char* name;
        QPointF at;
        SelectionEffect effect;
        bool showsLoupe;  // a handle was grabbed
    };
    const Case cases[] = {
        {"inside", {150, 130}, SelectionEffect::confirm, false},
        {"within 6 pt of the border", {95, 130}, SelectionEffect::confirm, false},
        {"farther out, near a corner: grabs the handle", {93, 93}, SelectionEffect::redraw, true},
        {"far away: an ordinary press", {600, 600}, SelectionEffect::none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectArea({100, 100, 200, 100});
        EXPECT_EQ(m_selection.mouseDown(kLeftScreen, c.at, 2), c.effect);
        EXPECT_EQ(m_selection.showsLoupe(), c.showsLoupe);
        m_selection.mouseUp(kLeftScreen, c.at);
    }
}

TEST_F(AreaSelectionTest, ResizeByAHandleEndsOnWholePixelsAndMakesAnArea) {
    m_selection.commit(kLeftScreen, Picked::ofWindow(kNotes), {100, 100, 200, 100});
    EXPECT_EQ(m_selection.mouseDown(kLeftScreen, {300, 150}, 1), SelectionEffect::redraw);  // right
    EXPECT_TRUE(m_selection.showsLoupe());
    m_selection.mouseDragged(kLeftScreen, {400.3, 170});
    expectRect(m_selection.selection(), {100, 100, 300.3, 100});
    EXPECT_EQ(m_selection.picked(), Picked::area());

    EXPECT_EQ(m_selection.mouseUp(kLeftScreen, {400.3, 170}), SelectionEffect::redraw);
    expectRect(m_selection.selection(), {100, 100, 300.5, 100});  // scale 2
    EXPECT_EQ(m_selection.phase(), Phase::adjusting);
    EXPECT_FALSE(m_selection.showsLoupe());
}

TEST_F(AreaSelectionTest, ResizeWithALockFollowsTheLockButNotShift) {
    start(AspectLock::square, KeyState::up);
    selectArea({100, 100, 200, 100});
    m_selection.mouseDown(kLeftScreen, {300, 200}, 1);  // bottomRight
    m_selection.mouseDragged(kLeftScreen, {350, 160});
    expectRect(m_selection.selection(), {100, 100, 250, 250});

    start(AspectLock::free, KeyState::down);
    selectArea({100, 100, 200, 100});
    m_selection.mouseDown(kLeftScreen, {300, 200}, 1);
    m_selection.mouseDragged(kLeftScreen, {350, 160});
    expectRect(m_selection.selection(), {100, 100, 250, 60});
}

TEST_F(AreaSelectionTest, AMoveIsClampedFlushWithTheDisplayEdge) {
    m_selection.commit(kLeftScreen, Picked::ofWindow(kNotes), {100, 100, 400, 200});
    EXPECT_EQ(m_selection.mouseDown(kLeftScreen, {300, 200}, 1), SelectionEffect::none);
    EXPECT_FALSE(m_selection.showsLoupe());
    m_selection.mouseDragged(kLeftScreen, {2000, 200});
    expectRect(m_selection.selection(), {1040, 100, 400, 200});
    EXPECT_EQ(m_selection.picked(), Picked::area());
    // Back to where it started: the move is from the press, without drift.
    m_selection.mouseDragged(kLeftScreen, {300, 200});
    expectRect(m_selection.selection(), {100, 100, 400, 200});
}

TEST_F(AreaSelectionTest, SpaceMovesTheDraggedRectangleAndItStopsAtTheEdge) {
    m_selection.mouseDown(kLeftScreen, {100, 100}, 1);
    m_selection.mouseDragged(kLeftScreen, {200, 200});
    m_selection.setSpaceHeld(KeyState::down);
    m_selection.mouseDragged(kLeftScreen, {250, 220});
    expectRect(m_selection.selection(), {150, 120, 100, 100});
    m_selection.setSpaceHeld(KeyState::up);
    m_selection.mouseDragged(kLeftScreen, {300, 300});
    expectRect(m_selection.selection(), {150, 120, 150, 180});
    m_selection.mouseUp(kLeftScreen, {300, 300});

    // A locked rectangle reaches past the pointer; pushed against the bottom it keeps its size.
    start(AspectLock::square, KeyState::up);
    m_selection.mouseDown(kLeftScreen, {100, 600}, 1);
    m_selection.mouseDragged(kLeftScreen, {300, 650});
    expectRect(m_selection.selection(), {100, 600, 200, 200});
    m_selection.setSpaceHeld(KeyState::down);
    m_selection.mouseDragged(kLeftScreen, {300, 800});
    expectRect(m_selection.selection(), {100, 700, 200, 200});
    m_selection.mouseDragged(kLeftScreen, {300, 820});
    expectRect(m_selection.selection(), {100, 700, 200, 200});
    m_selection.mouseDragged(kLeftScreen, {300, 700});
    expectRect(m_selection.selection(), {100, 580, 200, 200});
}

TEST_F(AreaSelectionTest, ShiftSquaresAFreeDragAtOnce) {
    start(AspectLock::free, KeyState::down);
    m_selection.mouseDown(kLeftScreen, {0, 0}, 1);
    m_selection.mouseDragged(kLeftScreen, {50, 80});
    expectRect(m_selection.selection(), {0, 0, 80, 80});

    EXPECT_EQ(m_selection.shiftChanged(ShiftState::up), ShiftChange::dragReshaped);
    expectRect(m_selection.selection(), {0, 0, 50, 80});
    EXPECT_EQ(m_selection.shiftChanged(ShiftState::downAlone), ShiftChange::dragReshaped);
    expectRect(m_selection.selection(), {0, 0, 80, 80});
    // A Shift press that started during the drag never cycles the lock.
    EXPECT_EQ(m_selection.shiftChanged(ShiftState::up), ShiftChange::dragReshaped);
    EXPECT_EQ(m_selection.aspectLock(), AspectLock::free);
}

TEST_F(AreaSelectionTest, ShiftTapsCycleTheLockAndApplyIt) {
    selectArea({100, 100, 400, 400});
    const AspectLock cycle[] = {AspectLock::widescreen, AspectLock::standard, AspectLock::square,
                                AspectLock::portrait,   AspectLock::vertical, AspectLock::free};
    for (const AspectLock expected : cycle) {
        EXPECT_EQ(m_selection.shiftChanged(ShiftState::downAlone), ShiftChange::none);
        EXPECT_EQ(m_selection.shiftChanged(ShiftState::up), ShiftChange::aspectLockCycled);
        EXPECT_EQ(m_selection.aspectLock(), expected);
        if (expected == AspectLock::widescreen) {
            expectRect(m_selection.selection(), {100, 187.5, 400, 225});
        }
    }
}

TEST_F(AreaSelectionTest, ShiftIsNoTapWithOtherModifiersOrSomethingInBetween) {
    struct Case {
        const char* name;
        ShiftState down;
        void (*between)(AreaSelection&);
    };
    const Case cases[] = {
        {"with another modifier", ShiftState::downWithOthers, [](AreaSelection&) {}},
        {"another modifier joins", ShiftState::downAlone,
         [](AreaSelection& s) { s.shiftChanged(ShiftState::downWithOthers); }},
        {"a click", ShiftState::downAlone,
         [](AreaSelection& s) { s.mouseDown(kLeftScreen, {800, 700}, 1); }},
        {"a key press", ShiftState::downAlone, [](AreaSelection& s) { s.spoilShiftTap(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(AspectLock::free, KeyState::up);
        m_selection.shiftChanged(c.down);
        c.between(m_selection);
        EXPECT_EQ(m_selection.shiftChanged(ShiftState::up), ShiftChange::none);
        EXPECT_EQ(m_selection.aspectLock(), AspectLock::free);
    }
}

TEST_F(AreaSelectionTest, ApplyingALockReshapesOnlyAnArea) {
    selectArea({100, 100, 400, 400});
    m_selection.setAspectLock(AspectLock::standard);
    EXPECT_EQ(m_selection.applyAspectLock(), SelectionEffect::redraw);
    expectRect(m_selection.selection(), {100, 150, 400, 300});

    m_selection.commit(kLeftScreen, Picked::ofWindow(kNotes), {100, 100, 300, 200});
    EXPECT_EQ(m_selection.applyAspectLock(), SelectionEffect::redraw);
    expectRect(m_selection.selection(), {100, 100, 300, 200});
}

TEST_F(AreaSelectionTest, NudgesStayOnTheDisplayAndMakeAnArea) {
    EXPECT_EQ(m_selection.nudge(1, 0), SelectionEffect::none);  // nothing selected

    m_selection.commit(kLeftScreen, Picked::ofWindow(kNotes), {100, 100, 300, 200});
    EXPECT_EQ(m_selection.nudge(-500, 0.5), SelectionEffect::redraw);
    expectRect(m_selection.selection(), {0, 100.5, 300, 200});
    EXPECT_EQ(m_selection.picked(), Picked::area());
    m_selection.nudge(0, 5000);
    expectRect(m_selection.selection(), {0, 700, 300, 200});
}

TEST_F(AreaSelectionTest, NudgeScaleIsTheSelectionsDisplayElseThePointers) {
    EXPECT_EQ(m_selection.nudgePixelScale(), 2);  // nothing known: the fallback
    m_selection.pointerMoved({2000, 500});
    EXPECT_EQ(m_selection.nudgePixelScale(), 1);
    selectArea({100, 100, 200, 100});
    EXPECT_EQ(m_selection.nudgePixelScale(), 2);
}

TEST_F(AreaSelectionTest, WholeDisplayPickTakesThePointersDisplayInAnyPhase) {
    EXPECT_EQ(m_selection.pickWholeDisplay(), SelectionEffect::none);  // no pointer yet

    selectArea({100, 100, 200, 100});
    m_selection.pointerMoved({2000, 500});
    EXPECT_EQ(m_selection.pickWholeDisplay(), SelectionEffect::committed);
    EXPECT_EQ(m_selection.selectionDisplayID(), kRightScreen);
    EXPECT_EQ(m_selection.picked(), Picked::display());
    expectRect(m_selection.selection(), {0, 0, 1920, 1080});
}

TEST_F(AreaSelectionTest, AWindowOnTwoDisplaysHoversAndPicksOnlyItsPartOnEach) {
    EXPECT_EQ(m_selection.pointerMoved({1350, 100}), PointerMove::enteredDisplay);
    ASSERT_TRUE(m_selection.hover().has_value());
    expectRect(m_selection.hover()->frame, {1300, 50, 140, 300});

    EXPECT_EQ(m_selection.pointerMoved({1500, 100}), PointerMove::enteredDisplay);
    EXPECT_EQ(m_selection.pointerDisplayID(), kRightScreen);
    EXPECT_EQ(m_selection.pointer(), QPointF(60, 100));
    ASSERT_TRUE(m_selection.hover().has_value());
    EXPECT_EQ(m_selection.hover()->displayID, kRightScreen);
    expectRect(m_selection.hover()->frame, {0, 50, 260, 300});
    EXPECT_EQ(m_selection.pointerMoved({1501, 100}), PointerMove::moved);

    drag({60, 100}, {60, 100}, kRightScreen);
    EXPECT_EQ(m_selection.selectionDisplayID(), kRightScreen);
    expectRect(m_selection.selection(), {0, 50, 260, 300});
    EXPECT_FALSE(m_selection.hover().has_value());

    // No hover tracking once a selection exists; off every display nothing changes.
    m_selection.pointerMoved({150, 150});
    EXPECT_FALSE(m_selection.hover().has_value());
    EXPECT_EQ(m_selection.pointerMoved({-10, -10}), PointerMove::outside);
    EXPECT_EQ(m_selection.pointerDisplayID(), kLeftScreen);
}

TEST_F(AreaSelectionTest, CommitClipsToTheDisplay) {
    m_selection.commit(kLeftScreen, Picked::area(), {1400, 800, 100, 200});
    expectRect(m_selection.selection(), {1400, 800, 40, 100});
    m_selection.commit(99, Picked::area(), {0, 0, 10, 10});  // unknown display: ignored
    EXPECT_EQ(m_selection.selectionDisplayID(), kLeftScreen);
}

}  // namespace
}  // namespace capture
