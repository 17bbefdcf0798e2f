#include "studio/zoom/ZoomCueSynthesizer.h"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace {

using recorder::PointerCaptureFile;
using recorder::PointerPressEvent;
using recorder::PointerTravelSample;
using studio::zoom::Point;
using studio::zoom::ZoomAnchorMode;
using studio::zoom::ZoomCue;
using studio::zoom::ZoomCueSynthesizer;
using Phase = PointerPressEvent::PressPhase;

void click(PointerCaptureFile& pointer, double time, Point at, double hold = 0.1, Point releaseAt = {-1, -1},
           std::optional<bool> onOwnWindow = std::nullopt) {
    if (releaseAt.x < 0) releaseAt = at;
    pointer.presses.push_back(PointerPressEvent{time, at.x, at.y, 0, Phase::down, {}, onOwnWindow});
    pointer.presses.push_back(PointerPressEvent{time + hold, releaseAt.x, releaseAt.y, 0, Phase::up, {}, onOwnWindow});
}

struct Span {
    double start, end;
};

void expectSpans(const std::vector<ZoomCue>& cues, std::initializer_list<Span> spans) {
    ASSERT_EQ(cues.size(), spans.size());
    std::size_t i = 0;
    for (const auto& span : spans) {
        EXPECT_NEAR(cues[i].start, span.start, 1e-9) << i;
        EXPECT_NEAR(cues[i].end, span.end, 1e-9) << i;
        ++i;
    }
}

TEST(ZoomCueSynthesizer, NothingForUnusableDurations) {
    PointerCaptureFile pointer;
    click(pointer, 1, {0.5, 0.5});
    for (const double duration : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_TRUE(ZoomCueSynthesizer::synthesize(pointer, duration).empty()) << duration;
    }
}

TEST(ZoomCueSynthesizer, OneClickMakesOneZoomAroundIt) {
    PointerCaptureFile pointer;
    click(pointer, 5.0, {0.2, 0.7});
    const auto cues = ZoomCueSynthesizer::synthesize(pointer, 20);
    expectSpans(cues, {{4.7, 7.6}});
    EXPECT_EQ(cues[0].zoom, 2.0);
    EXPECT_EQ(cues[0].pinnedPoint, (Point{0.2, 0.7}));
    EXPECT_EQ(cues[0].anchorMode, ZoomAnchorMode::pointerAnchor);
    EXPECT_EQ(cues[0].boundsBias, 0.25);
}

TEST(ZoomCueSynthesizer, SpansAreCutAndDroppedNearTheEdges) {
    struct Case {
        const char* name;
        double press;
        double hold;
        double duration;
        std::vector<Span> spans;
    };
    const Case cases[] = {
        {"starts at 0.001, not 0", 0.1, 0.1, 20, {{0.001, 2.7}}},
        {"1 s left after the end cut-off: none", 1.0, 0.1, 3.0, {}},
        {"press at duration − 1: none", 19.0, 0.1, 20, {}},
        {"held 40 s: ends 30 s after the press", 1.0, 40, 60, {{0.7, 33.5}}},
        {"held 40 s, short recording: end cut-off", 1.0, 40, 20, {{0.7, 18.7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointerCaptureFile pointer;
        click(pointer, c.press, {0.5, 0.5}, c.hold);
        const auto cues = ZoomCueSynthesizer::synthesize(pointer, c.duration);
        ASSERT_EQ(cues.size(), c.spans.size());
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_NEAR(cues[i].start, c.spans[i].start, 1e-9);
            EXPECT_NEAR(cues[i].end, c.spans[i].end, 1e-9);
        }
    }
}

TEST(ZoomCueSynthesizer, JoinsNearClicksOverLongerGapsThanFarOnes) {
    PointerCaptureFile twoNear;
    click(twoNear, 5.0, {0.5, 0.5});
    click(twoNear, 8.0, {0.5, 0.5});
    expectSpans(ZoomCueSynthesizer::synthesize(twoNear, 30), {{4.7, 10.6}});

    PointerCaptureFile near, far;
    click(near, 5.0, {0.1, 0.5});
    click(near, 10.0, {0.5, 0.5});  // 0.4 away: near gap 2.5 reaches 9.7
    click(far, 5.0, {0.1, 0.5});
    click(far, 10.0, {0.55, 0.5});  // 0.45 away: far gap 1.0 does not
    expectSpans(ZoomCueSynthesizer::synthesize(near, 30), {{4.7, 12.6}});
    expectSpans(ZoomCueSynthesizer::synthesize(far, 30), {{4.7, 7.6}, {9.7, 12.6}});
}

TEST(ZoomCueSynthesizer, ZoomFitsTheSpread) {
    PointerCaptureFile pointer;
    click(pointer, 5.0, {0.3, 0.5}, 0.1, {0.75, 0.6});  // spread 0.45 on x
    EXPECT_EQ(ZoomCueSynthesizer::synthesize(pointer, 30)[0].zoom, 1.6);

    struct Case {
        double spread;
        double zoom;
    };
    for (const Case c : {Case{0.35, 2.0}, Case{0.5, 1.4}, Case{1.0, 1.3}, Case{0.2, 2.0}}) {
        PointerCaptureFile wide;
        click(wide, 5.0, {0, 0.5}, 0.1, {c.spread, 0.5});
        EXPECT_EQ(ZoomCueSynthesizer::synthesize(wide, 30)[0].zoom, c.zoom) << c.spread;
    }
}

TEST(ZoomCueSynthesizer, TravelRangeIsTrimmedFromTenSamples) {
    const auto zoomFor = [](int spreadSamples, int stillSamples) {
        PointerCaptureFile pointer;
        click(pointer, 5.0, {0.5, 0.5});
        for (int i = 0; i < stillSamples; ++i) pointer.travel.push_back(PointerTravelSample{5.0 + i * 0.01, 0.5, 0.5});
        for (int i = 0; i < spreadSamples; ++i) {
            pointer.travel.push_back(PointerTravelSample{6.0 + i * 0.01, i * 0.25, 0.5});
        }
        return ZoomCueSynthesizer::synthesize(pointer, 30).at(0).zoom;
    };
    EXPECT_EQ(zoomFor(5, 95), 2.0);  // the sweep is trimmed away
    EXPECT_EQ(zoomFor(5, 4), 1.3);   // nine samples: the full range counts
}

TEST(ZoomCueSynthesizer, RestsAfterAMoveBecomeZooms) {
    const auto restingPointer = [](double rest, double move = 0.3, double clickAfter = -1) {
        PointerCaptureFile pointer;
        for (double t = 3.0; t < 3.95; t += 0.1) pointer.travel.push_back(PointerTravelSample{t, 0.2 + move * (t - 3.0), 0.5});
        for (double t = 4.0; t <= 4.0 + rest + 1e-9; t += 0.05) {
            pointer.travel.push_back(PointerTravelSample{t, 0.2 + move, 0.5});
        }
        pointer.travel.push_back(PointerTravelSample{4.0 + rest + 0.05, 0.9, 0.9});
        if (clickAfter >= 0) click(pointer, 4.0 + clickAfter, {0.2 + move, 0.5});
        return pointer;
    };
    const auto cues = ZoomCueSynthesizer::synthesize(restingPointer(2.0), 30);
    expectSpans(cues, {{3.7, 7.7}});
    // With a click 0.5 s into the rest only the click counts.
    expectSpans(ZoomCueSynthesizer::synthesize(restingPointer(2.0, 0.3, 0.5), 30), {{4.2, 7.1}});
    EXPECT_TRUE(ZoomCueSynthesizer::synthesize(restingPointer(0.7), 30).empty());
    EXPECT_TRUE(ZoomCueSynthesizer::synthesize(restingPointer(4.2), 30).empty());
    EXPECT_TRUE(ZoomCueSynthesizer::synthesize(restingPointer(2.0, 0.1), 30).empty());  // approached from too near
}

TEST(ZoomCueSynthesizer, OrderOfInputDoesNotMatter) {
    PointerCaptureFile pointer;
    click(pointer, 12.0, {0.9, 0.1});
    click(pointer, 5.0, {0.2, 0.5});
    PointerCaptureFile sorted;
    click(sorted, 5.0, {0.2, 0.5});
    click(sorted, 12.0, {0.9, 0.1});
    const auto a = ZoomCueSynthesizer::synthesize(pointer, 30);
    const auto b = ZoomCueSynthesizer::synthesize(sorted, 30);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto copy = a[i];
        copy.id = b[i].id;
        EXPECT_EQ(copy, b[i]);
    }
}

// Clicks on the program's own controls (the recording pill at the top, a notice's close button)
// are in the frames where the controls cover the area, but are no activity of what was recorded.
TEST(ZoomCueSynthesizer, ClicksOnOwnWindowsMakeNoZoom) {
    struct Case {
        const char* name;
        std::optional<bool> ownFirst;
        std::optional<bool> ownSecond;
        std::initializer_list<Span> spans;
    };
    const Case cases[] = {
        {"unmarked clicks (older files)", std::nullopt, std::nullopt, {{4.7, 7.6}, {14.7, 17.6}}},
        {"marked not own", false, false, {{4.7, 7.6}, {14.7, 17.6}}},
        {"the first on the pill", true, std::nullopt, {{14.7, 17.6}}},
        {"both on own windows", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointerCaptureFile pointer;
        click(pointer, 5.0, {0.5, 0.02}, 0.1, {-1, -1}, c.ownFirst);
        click(pointer, 15.0, {0.3, 0.6}, 0.1, {-1, -1}, c.ownSecond);
        expectSpans(ZoomCueSynthesizer::synthesize(pointer, 30), c.spans);
    }
    // The pointer resting on the pill before its click is no rest to zoom to either.
    PointerCaptureFile resting;
    for (double t = 3.0; t < 3.95; t += 0.1) resting.travel.push_back(PointerTravelSample{t, 0.2 + 0.3 * (t - 3.0), 0.1});
    for (double t = 4.0; t <= 6.0 + 1e-9; t += 0.05) resting.travel.push_back(PointerTravelSample{t, 0.5, 0.1});
    resting.travel.push_back(PointerTravelSample{6.05, 0.9, 0.9});
    click(resting, 4.5, {0.5, 0.1}, 0.1, {-1, -1}, true);
    EXPECT_TRUE(ZoomCueSynthesizer::synthesize(resting, 30).empty());
}

}  // namespace
