#include "capture/WindowPick.h"

#include <functional>

#include <gtest/gtest.h>

namespace capture {
namespace {

constexpr std::int64_t kOwnPID = 4242;
constexpr std::int64_t kOtherPID = 77;

WindowListEntry ordinaryWindow() {
    return WindowListEntry{
        .number = 500,
        .ownerPID = kOtherPID,
        .layer = 0,
        .sharingState = 1,
        .bounds = QRectF(10, 20, 640, 480),
        .alpha = 1,
        .ownerName = "Editor",
    };
}

TEST(WindowPickTest, FilterOffersOnlyCapturableOrdinaryWindows) {
    const WindowFilter filter{.ownPID = kOwnPID, .excludedWindows = {900}};
    struct Case {
        const char* name;
        std::function<void(WindowListEntry&)> change;
        bool offered;
    };
    const Case cases[] = {
        {"an ordinary window", [](WindowListEntry&) {}, true},
        {"24 x 24 is large enough", [](WindowListEntry& e) { e.bounds = QRectF(0, 0, 24, 24); }, true},
        {"23 pt wide", [](WindowListEntry& e) { e.bounds = QRectF(0, 0, 23, 400); }, false},
        {"23 pt high", [](WindowListEntry& e) { e.bounds = QRectF(0, 0, 400, 23); }, false},
        {"alpha 0.01", [](WindowListEntry& e) { e.alpha = 0.01; }, false},
        {"alpha just above 0.01", [](WindowListEntry& e) { e.alpha = 0.011; }, true},
        {"no alpha given", [](WindowListEntry& e) { e.alpha.reset(); }, true},
        {"floating level 19", [](WindowListEntry& e) { e.layer = 19; }, true},
        {"dock level 20", [](WindowListEntry& e) { e.layer = 20; }, false},
        {"menu bar level 24", [](WindowListEntry& e) { e.layer = 24; }, false},
        {"status item level 25", [](WindowListEntry& e) { e.layer = 25; }, false},
        {"pop-up menu level 101", [](WindowListEntry& e) { e.layer = kPopUpMenuLayer; }, true},
        {"negative level", [](WindowListEntry& e) { e.layer = -1; }, false},
        {"not shareable", [](WindowListEntry& e) { e.sharingState = 0; }, false},
        {"no sharing state given", [](WindowListEntry& e) { e.sharingState.reset(); }, true},
        {"own ordinary window", [](WindowListEntry& e) { e.ownerPID = kOwnPID; }, true},
        {"own window at a system level, not shareable",
         [](WindowListEntry& e) {
             e.ownerPID = kOwnPID;
             e.layer = 25;
             e.sharingState = 0;
         },
         true},
        {"own nearly transparent window",
         [](WindowListEntry& e) {
             e.ownerPID = kOwnPID;
             e.alpha = 0.01;
         },
         false},
        {"own window left out of captures",
         [](WindowListEntry& e) {
             e.ownerPID = kOwnPID;
             e.number = 900;
         },
         false},
        {"no number", [](WindowListEntry& e) { e.number.reset(); }, false},
        {"no owner", [](WindowListEntry& e) { e.ownerPID.reset(); }, false},
        {"no level", [](WindowListEntry& e) { e.layer.reset(); }, false},
        {"no bounds", [](WindowListEntry& e) { e.bounds.reset(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowListEntry entry = ordinaryWindow();
        c.change(entry);
        EXPECT_EQ(overlayWindow(entry, filter).has_value(), c.offered);
    }
}

TEST(WindowPickTest, CandidatesKeepTheListOrderAndTheirOwnerNames) {
    WindowListEntry front = ordinaryWindow();
    WindowListEntry tiny = ordinaryWindow();
    tiny.number = 501;
    tiny.bounds = QRectF(0, 0, 10, 10);
    WindowListEntry back = ordinaryWindow();
    back.number = 502;
    back.ownerName.clear();
    const std::vector entries{front, tiny, back};

    const auto windows = pickableWindows(entries, WindowFilter{.ownPID = kOwnPID});
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], (OverlayWindow{500, "Editor", QRectF(10, 20, 640, 480)}));
    EXPECT_EQ(windows[1].id, 502u);
    EXPECT_EQ(windows[1].ownerName, "");
}

TEST(WindowPickTest, TheFrontmostWindowUnderThePointerWins) {
    // Global frames; the display sits at x 1440 of the desktop.
    const std::vector<OverlayWindow> windows{
        {1, "Palette", {1500, 100, 30, 30}},
        {2, "Browser", {1300, 50, 800, 600}},
    };
    const QRectF display(1440, 0, 1920, 1080);
    struct Case {
        const char* name;
        QPointF at;  // display-local
        std::optional<std::uint32_t> window;
        QRectF frame;
    };
    const Case cases[] = {
        {"the small front window", {70, 110}, 1, {60, 100, 30, 30}},
        {"beside it, the one behind", {100, 110}, 2, {0, 50, 660, 600}},
        {"the right edge is outside", {90, 110}, 2, {0, 50, 660, 600}},
        {"nothing there", {1000, 900}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = hoverHit(windows, 7, display, c.at);
        ASSERT_EQ(hit.has_value(), c.window.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->displayID, 7u);
        EXPECT_EQ(hit->window.id, *c.window);
        EXPECT_EQ(hit->frame, c.frame);
    }
}

}  // namespace
}  // namespace capture
