#include "studio/document/RecordingClipTransition.h"

#include <gtest/gtest.h>

#include "foundation/JsonCoding.h"
#include "studio/document/RecordingClipTimeline.h"

namespace {

namespace json = foundation::json;
using studio::RecordingClipSegment;
using studio::RecordingClipTimeline;
using studio::RecordingClipTransition;
using studio::RecordingClipTransitionWindow;
using studio::RecordingTransitionAudioRamp;
using Kind = RecordingClipTransition::Kind;

TEST(RecordingClipTransitionTest, StoredFormReadsLeniently) {
    struct Case {
        const char* text;
        Kind kind;
        double duration;
    };
    const Case cases[] = {
        {R"({"kind":"swirl","duration":3})", Kind::crossfade, 1.0},
        {R"({"duration":0.05})", Kind::crossfade, 0.2},
        {R"({})", Kind::crossfade, 0.4},
        {R"({"kind":"fadeToBlack","duration":null})", Kind::fadeToBlack, 0.4},
        {R"({"kind":3})", Kind::crossfade, 0.4},
        {R"({"kind":"fadeToBlack","duration":"long"})", Kind::fadeToBlack, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = json::decode<RecordingClipTransition>(c.text, json::Coding::Session);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, (RecordingClipTransition{c.kind, c.duration}));
    }
    EXPECT_FALSE(json::decode<RecordingClipTransition>(R"([])", json::Coding::Session));
    const auto bytes = json::encode(RecordingClipTransition{Kind::fadeToBlack, 0.5}, json::Coding::History);
    EXPECT_EQ(*bytes, R"({"kind":"fadeToBlack","duration":0.5})");
}

RecordingClipTimeline withCrossfade(double firstLength, double secondStart, double secondEnd,
                                    double secondSpeed, double requested) {
    RecordingClipTimeline timeline{{RecordingClipSegment::make(0, firstLength),
                                    RecordingClipSegment::make(secondStart, secondEnd, secondSpeed)}};
    timeline.segments[0].transitionOut = RecordingClipTransition{Kind::crossfade, requested};
    return timeline;
}

TEST(RecordingClipTransitionTest, EffectiveDurationAndWindows) {
    // Half of the shorter neighbour: 0.6 s of output after a 4 s clip.
    const auto halved = withCrossfade(4, 5, 5.6, 1, 1.0);
    EXPECT_DOUBLE_EQ(*halved.effectiveTransitionDuration(0), 0.3);
    const auto windows = halved.transitionWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].kind, Kind::crossfade);
    EXPECT_DOUBLE_EQ(windows[0].cut, 4);
    EXPECT_DOUBLE_EQ(windows[0].duration, 0.3);
    EXPECT_EQ(windows[0].outgoingID, halved.segments[0].id);
    EXPECT_EQ(windows[0].incomingID, halved.segments[1].id);
    EXPECT_DOUBLE_EQ(windows[0].outgoingSourceEnd, 4);

    // 0.12 s at 8x lasts 0.015 s: half of it is not above 1/120 s.
    const auto tooShort = withCrossfade(4, 5, 5.12, 8, 1.0);
    EXPECT_FALSE(tooShort.effectiveTransitionDuration(0));
    EXPECT_TRUE(tooShort.transitionWindows().empty());

    // On the last segment: stays stored, no window, no ramps.
    RecordingClipTimeline last{{RecordingClipSegment::make(0, 4)}};
    last.segments[0].transitionOut = RecordingClipTransition{};
    EXPECT_FALSE(last.effectiveTransitionDuration(0));
    EXPECT_FALSE(last.effectiveTransitionDuration(7));
    EXPECT_TRUE(last.transitionWindows().empty());
    EXPECT_TRUE(last.transitionAudioRamps().empty());

    // A short middle clip shortens both transitions around it.
    RecordingClipTimeline three{{RecordingClipSegment::make(0, 4), RecordingClipSegment::make(5, 5.5),
                                 RecordingClipSegment::make(6, 10)}};
    three.segments[0].transitionOut = RecordingClipTransition{Kind::crossfade, 1};
    three.segments[1].transitionOut = RecordingClipTransition{Kind::fadeToBlack, 1};
    const auto both = three.transitionWindows();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_DOUBLE_EQ(both[0].duration, 0.25);
    EXPECT_DOUBLE_EQ(both[1].duration, 0.25);
    EXPECT_DOUBLE_EQ(both[1].cut, 4.5);
    // Lookup: the crossfade spans 4 ... 4.25, the fade 4.375 ... 4.625.
    EXPECT_EQ(three.transitionWindow(4.25)->kind, Kind::crossfade);
    EXPECT_FALSE(three.transitionWindow(4.3));
    EXPECT_EQ(three.transitionWindow(4.4)->kind, Kind::fadeToBlack);
    EXPECT_FALSE(three.transitionWindow(3.99));
}

TEST(RecordingClipTransitionTest, BlendCurves) {
    const RecordingClipTransitionWindow crossfade{Kind::crossfade, 10, 0.4, {}, {}, 0};
    const RecordingClipTransitionWindow fade{Kind::fadeToBlack, 10, 0.4, {}, {}, 0};
    struct Case {
        double t, weight, blackness;
    };
    const Case cases[] = {
        {9.99, 0, 0.99275}, {10, 1, 1}, {10.2, 0.5, 0}, {10.4, 0, 0}, {9.8, 0, 0},
        {9.9, 0, 0.5}, {10.1, 0.84375, 0.5}, {10.21, 0.46253125, 0}, {20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(crossfade.crossfadeOutgoingWeight(c.t), c.weight, 1e-9);
        EXPECT_NEAR(fade.blackness(c.t), c.blackness, 1e-9);
        EXPECT_EQ(fade.crossfadeOutgoingWeight(c.t), 0);
        EXPECT_EQ(crossfade.blackness(c.t), 0);
    }
    EXPECT_TRUE(crossfade.spans(10.4));  // closed span, though its weight there is 0
}

TEST(RecordingClipTransitionTest, AudioRamps) {
    struct Case {
        Kind kind;
        double requested;
        std::vector<RecordingTransitionAudioRamp> expected;
    };
    const Case cases[] = {
        {Kind::fadeToBlack, 0.4, {{9.8, 10, 1, 0}, {10, 10.2, 0, 1}}},
        {Kind::crossfade, 0.4, {{9.88, 10, 1, 0.25f}, {10, 10.4, 0.25f, 1}}},
        {Kind::crossfade, 0.2, {{9.9, 10, 1, 0.25f}, {10, 10.2, 0.25f, 1}}},
    };
    for (const Case& c : cases) {
        RecordingClipTimeline timeline{{RecordingClipSegment::make(0, 10), RecordingClipSegment::make(12, 20)}};
        timeline.segments[0].transitionOut = RecordingClipTransition{c.kind, c.requested};
        const auto ramps = timeline.transitionAudioRamps();
        ASSERT_EQ(ramps.size(), c.expected.size());
        for (size_t i = 0; i < ramps.size(); ++i) {
            EXPECT_NEAR(ramps[i].start, c.expected[i].start, 1e-9);
            EXPECT_NEAR(ramps[i].end, c.expected[i].end, 1e-9);
            EXPECT_EQ(ramps[i].from, c.expected[i].from);
            EXPECT_EQ(ramps[i].to, c.expected[i].to);
        }
    }
}

}  // namespace
