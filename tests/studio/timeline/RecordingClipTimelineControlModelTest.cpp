#include "studio/timeline/RecordingClipTimelineControlModel.h"

#include <cmath>

#include <gtest/gtest.h>

namespace studio {
namespace {

using Model = RecordingClipTimelineControlModel;
using Edge = Model::Edge;

RecordingClipSegment segment(double start, double end, double speed = 1)
{
    return RecordingClipSegment::make(start, end, speed);
}

// What the strip asked of its host.
struct Host {
    std::vector<foundation::Uuid> selections;
    std::vector<double> seeks;
    std::vector<std::optional<double>> hovers;
    std::vector<double> splits;
    std::vector<foundation::Uuid> joins;
    int endSplitMode = 0;
    int deletes = 0;
    std::vector<RecordingClipSegment> trims;
    std::vector<std::pair<double, double>> zooms;

    RecordingClipTimelineCallbacks callbacks()
    {
        return {
            .selectionDidChange = [this](const foundation::Uuid& id) { selections.push_back(id); },
            .playheadDidChange = [this](double t) { seeks.push_back(t); },
            .hoverTimeDidChange = [this](std::optional<double> t) { hovers.push_back(t); },
            .splitRequested = [this](double t) { splits.push_back(t); },
            .joinRequested = [this](const foundation::Uuid& id) { joins.push_back(id); },
            .endSplitModeRequested = [this] { ++endSplitMode; },
            .deleteRequested = [this] { ++deletes; },
            .trimDidCommit = [this](const RecordingClipSegment& s) { trims.push_back(s); },
            .zoomRequested = [this](double f, double t) { zooms.emplace_back(f, t); },
        };
    }
};

// 10 s of editor time on a 1000-point content rectangle (100 points a second): A 0-2 s,
// B 2-6 s of source at 2x (2 s), C 9-15 s.
class ClipStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = segment(0, 2);
        b = segment(2, 6, 2);
        c = segment(9, 15);
        state.timeline.segments = {a, b, c};
        state.sourceDuration = 15;
        model.setSize({1001, 61});
        model.callbacks = host.callbacks();
        model.update(state);
    }
    void select(const foundation::Uuid& id)
    {
        state.selectedClipID = id;
        model.update(state);
    }

    RecordingClipSegment a, b, c;
    RecordingClipTimelineHostState state;
    Model model;
    Host host;
};

TEST_F(ClipStripTest, ClipsSitInTheContentWithAFourPointGap)
{
    EXPECT_EQ(*model.clipRect(a.id), QRectF(2.5, 2.5, 196, 56));
    EXPECT_EQ(model.clipRect(c.id)->right(), 998.5);
    EXPECT_DOUBLE_EQ(model.clipRect(b.id)->left() - model.clipRect(a.id)->right(), 4);
}

TEST_F(ClipStripTest, EdgesAreReachedWithin12PointsAndACutPicksTheEarlierClipUnlessTheLaterIsSelected)
{
    EXPECT_EQ(model.edgeHit(2.5 + 12), (Model::EdgeHit{a.id, Edge::leading}));
    EXPECT_EQ(model.edgeHit(2.5 + 12.5), std::nullopt);
    EXPECT_EQ(model.edgeHit(200.5), (Model::EdgeHit{a.id, Edge::trailing}));
    select(b.id);
    EXPECT_EQ(model.edgeHit(200.5), (Model::EdgeHit{b.id, Edge::leading}));
    // Pressing the cut (above its join button) trims that end and leaves the playhead alone.
    model.press({200.5, 10});
    ASSERT_TRUE(model.dragTarget());
    EXPECT_EQ(model.dragTarget()->kind, Model::DragTarget::Kind::trim);
    EXPECT_EQ(model.dragTarget()->edge, Edge::leading);
    EXPECT_TRUE(host.seeks.empty());
}

TEST(ClipStripJoinTest, AJoinButtonOnlyWhereTheCutRemovedNothing)
{
    struct Case {
        const char* name;
        double gap;
        bool button;
    };
    for (const Case c : {Case{"touching", 0, true}, Case{"under 0.0005 s", 0.0004, true}, Case{"0.001 s", 0.001, false}}) {
        SCOPED_TRACE(c.name);
        Model model;
        model.setSize({1001, 61});
        RecordingClipTimelineHostState state;
        state.timeline.segments = {segment(0, 5), segment(5 + c.gap, 10)};
        state.sourceDuration = 10;
        model.update(state);
        const auto buttons = model.joinButtonRects();
        ASSERT_EQ(buttons.size(), c.button ? 1u : 0u);
        if (c.button) {
            EXPECT_EQ(buttons[0].clipID, state.timeline.segments[0].id);
            EXPECT_NEAR(buttons[0].rect.center().x(), 500.5, 0.1);
        }
    }
}

TEST(ClipStripSplitTest, ThePillStaysWithinItsClipOrOverhangsANarrowOne)
{
    // A 100-point clip (1.04 s) and a 60-point one (0.64 s) in 10 s.
    Model model;
    model.setSize({1001, 61});
    RecordingClipTimelineHostState state;
    state.timeline.segments = {segment(0, 1.04), segment(1.04, 1.68), segment(1.68, 10)};
    state.sourceDuration = 10;
    state.isSplitMode = true;
    model.update(state);
    const QRectF wide = *model.clipRect(state.timeline.segments[0].id);
    ASSERT_NEAR(wide.width(), 100, 1e-9);
    struct Case {
        const char* name;
        double x;
        std::optional<double> pillLeft;  // from the clip's left
    };
    const Case cases[] = {
        {"18 points from the start: no hint", wide.left() + 18, std::nullopt},
        {"just inside the start", wide.left() + 19, 4},
        {"the middle", wide.center().x(), 11},
        {"just inside the end", wide.right() - 19, 18},
        {"18 points from the end: no hint", wide.right() - 18, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.updateHover({c.x, 30}, 1, true);
        const auto hint = model.splitHint();
        ASSERT_EQ(hint.has_value(), c.pillLeft.has_value());
        if (hint) { EXPECT_NEAR(hint->pill.left() - wide.left(), *c.pillLeft, 1e-9); }
    }
    const QRectF narrow = *model.clipRect(state.timeline.segments[1].id);
    model.updateHover({narrow.center().x(), 30}, 2, true);
    const auto hint = model.splitHint();
    ASSERT_TRUE(hint);
    EXPECT_NEAR(hint->pill.right(), narrow.right() - 4, 1e-9);
    EXPECT_LT(hint->pill.left(), narrow.left());
}

TEST_F(ClipStripTest, TrimFollowsThePointerWithinItsNeighboursAndCommitsOnlyAChange)
{
    const double end = model.clipRect(b.id)->right();  // 398.5
    struct Case {
        const char* name;
        double travel;
        double sourceEnd;
    };
    const Case cases[] = {
        {"50 points: one editor second at 2x", 50, 7.0},
        {"200 points: held at the next clip", 200, 9.0},
        {"300 points back: held at the shortest clip", -300, 2.12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.trims.clear();
        model.press({end, 30});
        ASSERT_EQ(model.dragTarget()->edge, Edge::trailing);
        model.drag({end + c.travel, 30});
        EXPECT_NEAR(model.timeline().segments[1].sourceEnd, c.sourceEnd, 1e-9);
        // The host's timeline is not taken over during the drag.
        model.update(state);
        EXPECT_NEAR(model.timeline().segments[1].sourceEnd, c.sourceEnd, 1e-9);
        model.release({end + c.travel, 30}, 10);
        ASSERT_EQ(host.trims.size(), 1u);
        EXPECT_NEAR(host.trims[0].sourceEnd, c.sourceEnd, 1e-9);
        EXPECT_EQ(host.trims[0].id, b.id);
        model.update(state);  // the host refuses: its timeline is back
    }
    // Away and back to the press point: nothing to commit.
    host.trims.clear();
    model.press({end, 30});
    model.drag({end + 120, 30});
    model.drag({end, 30});
    model.release({end, 30}, 20);
    EXPECT_TRUE(host.trims.empty());
}

TEST_F(ClipStripTest, ScrubbingSelectsAndReportsEveryMoveHeldToTheStrip)
{
    model.press({500.5, 30});
    EXPECT_EQ(host.selections, std::vector{c.id});
    model.drag({2000, 30});
    model.drag({-50, 30});
    ASSERT_EQ(host.seeks.size(), 3u);
    EXPECT_NEAR(host.seeks[0], 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(host.seeks[1], 10.0);
    EXPECT_DOUBLE_EQ(host.seeks[2], 0.0);
}

TEST_F(ClipStripTest, ZoomRequestsFromScrollAndPinch)
{
    EXPECT_TRUE(model.zoomScroll(22, 500.5, true));
    EXPECT_TRUE(model.zoomScroll(-16, 500.5, true));  // one line down
    EXPECT_TRUE(model.zoomScroll(0.0005, 500.5, true));
    EXPECT_FALSE(model.zoomScroll(22, 500.5, false));
    model.pinch(0.25, 100.5);
    model.pinch(0, 100.5);
    ASSERT_EQ(host.zooms.size(), 3u);
    EXPECT_NEAR(host.zooms[0].first, std::exp2(22.0 / 220), 1e-12);
    EXPECT_NEAR(host.zooms[0].first, 1.0718, 1e-4);
    EXPECT_NEAR(host.zooms[1].first, 0.9508, 1e-4);
    EXPECT_NEAR(host.zooms[0].second, 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(host.zooms[2].first, 1.25);
    EXPECT_NEAR(host.zooms[2].second, 1.0, 1e-9);
}

TEST_F(ClipStripTest, Keys)
{
    using Key = Model::Key;
    struct Case {
        const char* name;
        bool splitMode;
        bool hovering;
        Key key;
        bool modifiers;
        bool taken;
        int deletes, splits, ends;
    };
    const Case cases[] = {
        {"Escape in split mode, even with Ctrl", true, false, Key::escape, true, true, 0, 0, 1},
        {"Escape outside split mode is passed on", false, false, Key::escape, false, false, 0, 0, 0},
        {"C cuts under the pointer", false, true, Key::c, false, true, 0, 1, 0},
        {"C with Shift is passed on", false, true, Key::c, true, false, 0, 0, 0},
        {"C off every clip is passed on", false, false, Key::c, false, false, 0, 0, 0},
        {"Backspace deletes", false, false, Key::backspace, false, true, 1, 0, 0},
        {"Delete deletes", false, false, Key::forwardDelete, false, true, 1, 0, 0},
        {"Delete with Ctrl is passed on", false, false, Key::forwardDelete, true, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        model.callbacks = host.callbacks();
        state.isSplitMode = c.splitMode;
        model.update(state);
        model.clearHover();
        if (c.hovering) model.updateHover({300.5, 30}, 1, true);
        EXPECT_EQ(model.key(c.key, c.modifiers), c.taken);
        EXPECT_EQ(host.deletes, c.deletes);
        EXPECT_EQ(int(host.splits.size()), c.splits);
        EXPECT_EQ(host.endSplitMode, c.ends);
    }
}

TEST_F(ClipStripTest, TheMenuSelectsSplitsAtItsPointAndDeletesOnlyWithTwoClips)
{
    select(a.id);
    const auto menu = model.contextMenu({300.5, 30});
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->deleteEnabled);
    EXPECT_EQ(host.selections, std::vector{b.id});
    model.updateHover({700, 30}, 1, true);  // the pointer moved on
    model.splitFromContextMenu();
    ASSERT_EQ(host.splits.size(), 1u);
    EXPECT_NEAR(host.splits[0], 3.0, 1e-9);
    model.deleteFromContextMenu();
    EXPECT_EQ(host.deletes, 1);

    state.timeline.segments = {a};
    model.update(state);
    EXPECT_FALSE(model.contextMenu({300.5, 30})->deleteEnabled);
    EXPECT_FALSE(model.contextMenu({0.2, 30}));  // the border offers no menu
}

TEST_F(ClipStripTest, HoverIsReportedAtMost60TimesASecond)
{
    model.updateHover({100, 30}, 0.0, true);
    for (int i = 1; i <= 240; ++i) model.updateHover({100 + i * 2.0, 30}, i / 240.0, false);
    // One on entry, then one per 1/60 s of event time.
    EXPECT_LE(host.hovers.size(), 61u);
    EXPECT_GE(host.hovers.size(), 45u);
    // Moving within one clip outside split mode redraws nothing.
    model.updateHover({120, 30}, 5, false);
    const auto outcome = model.updateHover({130, 30}, 6, false);
    EXPECT_FALSE(outcome.redrawAll);
    EXPECT_TRUE(outcome.redrawAreas.empty());
}

TEST(ClipStripLabelTest, LengthSpeedAndCamera)
{
    const std::string wide = "Wide";
    struct Case {
        double length;
        double speed;
        const std::string* camera;
        const char* label;
    };
    for (const Case c : {Case{42.26, 1, nullptr, "42.3s · 1×"}, Case{75.5, 2, &wide, "1:15.5 · 2× · Wide"},
                         Case{60, 1, nullptr, "1:00.0 · 1×"}, Case{8.26, 0.25, nullptr, "8.3s · 0.25×"},
                         Case{59.96, 1, nullptr, "1:00.0 · 1×"}, Case{119.96, 1, nullptr, "2:00.0 · 1×"}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Model::clipLabel(c.length, c.speed, c.camera), c.label);
    }
}

}  // namespace
}  // namespace studio
