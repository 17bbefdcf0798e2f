#include "platform/ScreenLookup.h"

#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/fake/FakeScreenProvider.h"

namespace platform {
namespace {

// Two displays stacked: A on top, B below it; C to the right of A.
const platform::Screen kA{.displayID = 11, .name = "DP-1", .frame = {0, 0, 1000, 800}};
const platform::Screen kB{.displayID = 22, .name = "DP-2", .frame = {0, 800, 1000, 800}};
const platform::Screen kC{.displayID = 33, .name = "HDMI-1", .frame = {1000, 0, 1000, 800}};
constexpr std::int64_t kOtherPid = 4242;

platform::WindowInfo window(QRectF frame, std::int64_t pid = kOtherPid) {
    return {.windowID = 1, .ownerPID = pid, .title = "Editor", .frame = frame};
}

class ScreenLookupTest : public testing::Test {
protected:
    ScreenLookupTest() { m_provider.setScreens({kA, kB, kC}); }

    std::optional<std::uint32_t> idOf(const std::optional<platform::Screen>& screen) const {
        return screen ? std::optional(screen->displayID) : std::nullopt;
    }

    platform::FakeScreenProvider m_provider;
    ScreenLookup m_lookup{m_provider};
};

TEST_F(ScreenLookupTest, ScreenContainingCountsTopAndLeftEdgesOnly) {
    struct Case {
        const char* name;
        QPointF point;
        std::optional<std::uint32_t> screen;
    };
    const Case cases[] = {
        {"topmost row of A", {10, 0}, 11},
        {"A's bottom edge is B's top row", {10, 800}, 22},
        {"last row of A", {10, 799.5}, 11},
        {"A's right edge is C's left column", {1000, 10}, 33},
        {"below every display", {10, 1600}, std::nullopt},
        {"left of every display", {-1, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(m_lookup.screenContaining(c.point)), c.screen);
    }
}

TEST_F(ScreenLookupTest, LargestIntersection) {
    struct Case {
        const char* name;
        std::vector<QRectF> rects;
        std::optional<std::uint32_t> screen;
    };
    const Case cases[] = {
        {"more of it on B", {{100, 700, 200, 300}}, 22},
        {"exact tie keeps the display listed first", {{100, 700, 200, 200}}, 11},
        {"touching an edge has no area", {{100, 1600, 200, 100}}, std::nullopt},
        {"empty rectangles are skipped", {{100, 100, 0, 300}, {}}, std::nullopt},
        // The best single pair wins; areas are not summed across rectangles.
        {"best pair over several rectangles",
         {{0, 0, 100, 100}, {0, 800, 50, 50}, {1000, 0, 10, 10}},
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idOf(m_lookup.screenWithLargestIntersection(c.rects)), c.screen);
    }
}

TEST_F(ScreenLookupTest, FrontmostWindowScreenSkipsWindowsThatDoNotCount) {
    struct Case {
        const char* name;
        platform::WindowInfo window;
    };
    platform::WindowInfo transparent = window({1100, 100, 400, 300});
    transparent.alpha = 0;
    platform::WindowInfo overlay = window({1100, 100, 400, 300});
    overlay.layer = 25;
    const Case cases[] = {
        {"transparent", transparent},
        {"tiny", window({1100, 100, 1, 1})},
        {"one point tall", window({1100, 100, 300, 1})},
        {"not on the normal layer", overlay},
        {"another program's", window({1100, 100, 400, 300}, kOtherPid + 1)},
        {"off every display", window({5000, 5000, 400, 300})},
    };
    m_provider.setFrontmostApplicationPID(kOtherPid);
    m_provider.setPointerLocation({10, 10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_provider.setWindowList({c.window});
        EXPECT_FALSE(m_lookup.frontmostAppWindowScreen());
        EXPECT_EQ(idOf(m_lookup.targetScreen(false)), 11u) << "the pointer decides";
    }

    // The first window that counts, front to back, decides.
    m_provider.setWindowList(
        {transparent, window({100, 900, 400, 300}), window({1100, 100, 400, 300})});
    EXPECT_EQ(idOf(m_lookup.frontmostAppWindowScreen()), 22u);
}

TEST_F(ScreenLookupTest, TargetScreenFallbacks) {
    m_provider.setWindowList({window({1100, 100, 400, 300})});
    m_provider.setFrontmostApplicationPID(kOtherPid);
    m_provider.setPointerLocation({10, 900});
    EXPECT_EQ(idOf(m_lookup.targetScreen(false)), 33u) << "the window the user works in";
    EXPECT_EQ(idOf(m_lookup.targetScreen(true)), 22u) << "the pointer";

    // This program in front (or nothing active): the pointer decides.
    m_provider.setFrontmostApplicationPID(QCoreApplication::applicationPid());
    EXPECT_EQ(idOf(m_lookup.targetScreen(false)), 22u);
    m_provider.setFrontmostApplicationPID(std::nullopt);
    EXPECT_EQ(idOf(m_lookup.targetScreen(false)), 22u);

    m_provider.setPointerLocation({-500, -500});
    m_provider.setMainDisplayID(33);
    EXPECT_EQ(idOf(m_lookup.targetScreen(true)), 33u) << "then the main screen";
    m_provider.setMainDisplayID(std::nullopt);
    EXPECT_EQ(idOf(m_lookup.targetScreen(true)), 11u) << "then the first screen";

    m_provider.setScreens({});
    EXPECT_FALSE(m_lookup.targetScreen(true)) << "headless";
    EXPECT_FALSE(m_lookup.targetScreen(false));
}

TEST_F(ScreenLookupTest, ScreenForDisplayID) {
    EXPECT_EQ(idOf(m_lookup.screen(22)), 22u);
    EXPECT_FALSE(m_lookup.screen(99)) << "an unplugged display";
    EXPECT_FALSE(m_lookup.screen(std::nullopt));
    EXPECT_EQ(ScreenLookup::displayID(kC), 33u);
    EXPECT_FALSE(ScreenLookup::displayID(platform::Screen{}));
}

}  // namespace
}  // namespace platform
