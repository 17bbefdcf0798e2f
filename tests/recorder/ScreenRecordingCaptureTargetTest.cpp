#include "recorder/ScreenRecordingCaptureTarget.h"

#include <gtest/gtest.h>

namespace recorder {
namespace {

using Kind = ScreenRecordingCaptureTarget::Kind;

platform::Screen display(QRectF frame, double scale) {
    platform::Screen screen;
    screen.displayID = 7;
    screen.frame = frame;
    screen.visibleFrame = frame;
    screen.scaleFactor = scale;
    return screen;
}

TEST(ScreenRecordingCaptureTarget, VideoBitRateIsEightBitsAPixelWithinLimits) {
    struct Case {
        int width, height;
        std::int64_t bitRate;
    };
    for (const Case& c : {Case{1920, 1080, 30'000'000},  // 16,588,800 raised to the floor
                          Case{3840, 2160, 66'355'200}, Case{5120, 2880, 80'000'000}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(screenVideoBitRate(c.width, c.height), c.bitRate);
    }
}

TEST(ScreenRecordingCaptureTarget, PixelSizesRoundAndNeverFallBelowTwo) {
    const auto full = makeCaptureTarget(
        {.kind = Kind::fullscreen, .display = display({0, 0, 1512, 982}, 2)});
    EXPECT_EQ(full.width, 3024);
    EXPECT_EQ(full.height, 1964);
    EXPECT_EQ(full.pointPixelScale, 2);
    EXPECT_EQ(full.captureRect, QRectF(0, 0, 1512, 982));
    EXPECT_EQ(full.displayID, 7u);
    EXPECT_FALSE(full.tracksDynamicGeometry);

    // A reported scale below 1 is sized at 1.
    const auto low = makeCaptureTarget(
        {.kind = Kind::fullscreen, .display = display({0, 0, 1512, 982}, 0.5)});
    EXPECT_EQ(low.width, 1512);
    EXPECT_EQ(low.pointPixelScale, 1);

    // An area 0.4 pt wide becomes a 1 pt source and a 2 px wide video.
    const auto thin = makeCaptureTarget({.kind = Kind::area,
                                         .display = display({0, 0, 1000, 800}, 1),
                                         .area = {100, 100, 0.4, 300}});
    EXPECT_EQ(thin.sourceRect->width(), 1);
    EXPECT_EQ(thin.width, 2);
    EXPECT_EQ(thin.height, 300);

    EXPECT_EQ(recordingPixelLength(1.5, 1), 2);
    EXPECT_EQ(recordingPixelLength(2.5, 1), 3);  // halves away from zero
    EXPECT_EQ(recordingPixelLength(640.5, 1), 641);
}

TEST(ScreenRecordingCaptureTarget, AreaOnASecondDisplayIsCutScaledAndKeptTopDown) {
    // The second display sits right of the first; the area pokes out of its right edge.
    const auto target = makeCaptureTarget({.kind = Kind::area,
                                           .display = display({1920, 0, 1280, 720}, 2),
                                           .area = {2920, 100, 600, 200}});
    EXPECT_EQ(target.sourceRect, QRectF(1000, 100, 280, 200));
    EXPECT_EQ(target.width, 560);
    EXPECT_EQ(target.height, 400);
    EXPECT_EQ(target.captureRect, QRectF(2920, 100, 600, 200));
    EXPECT_EQ(target.grabRect, QRectF(2920, 100, 280, 200));  // cut at the display's edge
}

TEST(ScreenRecordingCaptureTarget, AreaSourceRectTable) {
    const QRectF screen(100, 50, 1000, 500);
    struct Case {
        const char* name;
        QRectF area;
        std::optional<QRectF> screenFrame;
        QRectF content;
        QRectF expected;
    };
    const Case cases[] = {
        {"inside, content twice the points", {200, 150, 100, 50}, screen, {0, 0, 2000, 1000},
         {200, 200, 200, 100}},
        {"cut at the left and top edges", {50, 0, 150, 100}, screen, {0, 0, 1000, 500},
         {0, 0, 100, 50}},
        {"wholly off the right: 1 pt at the nearest edge", {1500, 100, 50, 50}, screen,
         {0, 0, 1000, 500}, {999, 50, 1, 50}},
        {"wholly below: 1 pt at the bottom", {200, 900, 50, 50}, screen, {0, 0, 1000, 500},
         {100, 499, 50, 1}},
        {"no screen: clamped unscaled", {-20, 30, 300, 40}, std::nullopt, {0, 0, 100, 100},
         {0, 30, 100, 40}},
        {"empty screen frame: clamped unscaled", {10, 10, 20, 20}, QRectF(0, 0, 0, 10),
         {0, 0, 100, 100}, {10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(areaSourceRect(c.area, c.screenFrame, c.content), c.expected);
    }
}

TEST(ScreenRecordingCaptureTarget, ClampedRectTable) {
    struct Case {
        const char* name;
        QRectF rect, bounds, expected;
    };
    const Case cases[] = {
        {"inside stays", {10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}},
        {"too large shrinks to the bounds", {-50, -50, 500, 500}, {0, 0, 100, 80},
         {0, 0, 100, 80}},
        {"past the far edge moves back", {90, 95, 30, 30}, {0, 0, 100, 100}, {70, 70, 30, 30}},
        {"zero size grows to 1", {40, 40, 0, 0}, {0, 0, 100, 100}, {40, 40, 1, 1}},
        {"empty bounds give the empty rect", {1, 1, 5, 5}, {0, 0, 0, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clampedRect(c.rect, c.bounds), c.expected);
    }
}

TEST(ScreenRecordingCaptureTarget, WindowFollowsItsWindowWithoutADisplay) {
    platform::WindowInfo window;
    window.windowID = 0x3a00007;
    window.frame = {300, 200, 801, 600};
    const auto target = makeCaptureTarget({.kind = Kind::window,
                                           .window = window,
                                           .windowScale = 1.5});
    EXPECT_TRUE(target.tracksDynamicGeometry);
    EXPECT_FALSE(target.displayID);
    EXPECT_EQ(target.windowID, 0x3a00007u);
    EXPECT_EQ(target.width, 1202);  // 1201.5 rounds away from zero
    EXPECT_EQ(target.height, 900);
}

// The encoder's picture has even sides: a region an odd number of pixels across gains a column
// or row beyond its right or bottom edge, and the picture covers it, so no pixel of the region
// is lost and pointer positions are measured in the picture as it is.
TEST(ScreenRecordingCaptureTarget, OddPixelSidesGainAColumnOrRowBeyondTheRegion) {
    const auto window = [](QRectF frame, double scale) {
        return CaptureTargetRequest{.kind = Kind::window,
                                    .window = platform::WindowInfo{.windowID = 9, .frame = frame},
                                    .windowScale = scale};
    };
    const auto area = [](QRectF rect, double scale) {
        return CaptureTargetRequest{
            .kind = Kind::area, .display = display({0, 0, 1000, 800}, scale), .area = rect};
    };
    struct Case {
        const char* name;
        CaptureTargetRequest request;
        QSize size;
        QRectF captureRect;
        QRectF grabRect;
    };
    const Case cases[] = {
        {"window 301 x 413", window({200, 100, 301, 413}, 1), {302, 414}, {200, 100, 302, 414},
         {200, 100, 301, 413}},
        {"window at scale 2, 601 x 827 px", window({200, 100, 300.5, 413.5}, 2), {602, 828},
         {200, 100, 301, 414}, {200, 100, 300.5, 413.5}},
        {"even window unchanged", window({200, 100, 300, 414}, 1), {300, 414}, {200, 100, 300, 414},
         {200, 100, 300, 414}},
        {"display 1365 x 767: the display is grabbed, the picture is larger",
         {.kind = Kind::fullscreen, .display = display({0, 0, 1365, 767}, 1)}, {1366, 768},
         {0, 0, 1366, 768}, {0, 0, 1365, 767}},
        {"area 300 x 413", area({100, 100, 300, 413}, 1), {300, 414}, {100, 100, 300, 414},
         {100, 100, 300, 413}},
        {"area at scale 2, 301 x 413 px", area({100, 100, 150.5, 206.5}, 2), {302, 414},
         {100, 100, 151, 207}, {100, 100, 150.5, 206.5}},
        {"area on the display's bottom edge", area({100, 387, 300, 413}, 1), {300, 414},
         {100, 387, 300, 414}, {100, 387, 300, 413}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = makeCaptureTarget(c.request);
        EXPECT_EQ(QSize(target.width, target.height), c.size);
        EXPECT_EQ(target.captureRect, c.captureRect);
        EXPECT_EQ(target.grabRect, c.grabRect);
        if (target.sourceRect) EXPECT_EQ(*target.sourceRect, c.grabRect);  // the display starts at 0, 0
    }
    EXPECT_EQ(evenPixelLength(413), 414);
    EXPECT_EQ(evenPixelLength(2), 2);
}

TEST(ScreenRecordingCaptureTarget, AudioSettings) {
    EXPECT_EQ(audioOutputSettings(1), (AudioTrackSettings{48000, 1, 128000}));
    EXPECT_EQ(audioOutputSettings(2), (AudioTrackSettings{48000, 2, 192000}));
}

}  // namespace
}  // namespace recorder
