#include "studio/document/RecordingClipTimeline.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Json.h"
#include "foundation/JsonCoding.h"

namespace {

namespace json = foundation::json;
using studio::RecordingClipSegment;
using studio::RecordingClipTimeline;
using studio::RecordingClipTransition;
using studio::TimeRange;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEndless = std::numeric_limits<double>::infinity();

RecordingClipTimeline timelineOf(std::initializer_list<std::array<double, 3>> spans) {
    RecordingClipTimeline timeline;
    for (const auto& [start, end, speed] : spans) {
        timeline.segments.push_back(RecordingClipSegment::make(start, end, speed));
    }
    return timeline;
}

// {0-4 @1, 6-10 @2}: 6 s of output.
RecordingClipTimeline twoClips() {
    return timelineOf({{0, 4, 1}, {6, 10, 2}});
}

std::vector<std::array<double, 3>> spansOf(const RecordingClipTimeline& timeline) {
    std::vector<std::array<double, 3>> spans;
    for (const auto& s : timeline.segments) spans.push_back({s.sourceStart, s.sourceEnd, s.speed});
    return spans;
}

TEST(RecordingClipTimelineTest, SanitisingMakesTheCanonicalList) {
    struct Case {
        const char* name;
        RecordingClipTimeline input;
        double duration;
        std::vector<std::array<double, 3>> expected;
    };
    const Case cases[] = {
        {"empty list over 12 s is the whole source", {}, 12, {{0, 12, 1}}},
        {"0.1 s is dropped, 0.12 s stays", timelineOf({{3.0, 3.1, 1}, {5.0, 5.12, 1}}), 10, {{5.0, 5.12, 1}}},
        {"speeds are held", timelineOf({{0, 1, 0.1}, {2, 3, 20}, {4, 5, kNaN}, {6, 7, kEndless}}), 10,
         {{0, 1, 0.25}, {2, 3, 8}, {4, 5, 1}, {6, 7, 1}}},
        {"sorted by start", timelineOf({{5, 9, 1}, {0, 4, 1}}), 10, {{0, 4, 1}, {5, 9, 1}}},
        {"overlap cut", timelineOf({{0, 4, 1}, {3, 8, 1}}), 10, {{0, 4, 1}, {4, 8, 1}}},
        {"overlap leaving a sliver drops it", timelineOf({{0, 4, 1}, {3.9, 4.05, 1}}), 10, {{0, 4, 1}}},
        {"cut to the source end", timelineOf({{8, 15, 1}}), 10, {{8, 10, 1}}},
        {"negative start held to 0", timelineOf({{-2, 3, 1}}), 10, {{0, 3, 1}}},
        {"equal starts: the shorter first", timelineOf({{2, 6, 1}, {2.0000005, 4, 1}}), 10,
         {{2.0000005, 4, 1}, {4, 6, 1}}},
        {"a not-a-number bound is dropped", timelineOf({{kNaN, 3, 1}, {4, kNaN, 1}, {5, 6, 1}}), 10, {{5, 6, 1}}},
        {"nothing left: whole source", timelineOf({{20, 30, 1}}), 10, {{0, 10, 1}}},
        {"zero duration: empty", timelineOf({{0, 4, 1}}), 0, {}},
        {"negative duration: empty", timelineOf({{0, 4, 1}}), -3, {}},
        {"infinite duration: empty", timelineOf({{0, 4, 1}}), kEndless, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spansOf(c.input.sanitized(c.duration)), c.expected);
    }
}

TEST(RecordingClipTimelineTest, SanitisingRenewsRepeatedIdsAndKeepsTransitions) {
    RecordingClipTimeline timeline = timelineOf({{5, 9, 1}, {0, 4, 1}, {20, 21, 1}});
    timeline.segments[1].id = timeline.segments[0].id;
    timeline.segments[2].id = timeline.segments[0].id;  // dropped: must not take the id
    timeline.segments[1].transitionOut = RecordingClipTransition{RecordingClipTransition::Kind::fadeToBlack, 3};
    const auto firstID = timeline.segments[0].id;

    const auto sanitized = timeline.sanitized(10);
    ASSERT_EQ(sanitized.segments.size(), 2u);
    // The first in stored order (5-9) keeps the id, though it sorts second.
    EXPECT_EQ(sanitized.segments[1].id, firstID);
    EXPECT_NE(sanitized.segments[0].id, firstID);
    // Transitions are never clamped or dropped, even on the last segment.
    ASSERT_TRUE(sanitized.segments[0].transitionOut);
    EXPECT_EQ(sanitized.segments[0].transitionOut->duration, 3);

    const auto fresh = RecordingClipTimeline{}.sanitized(12);
    const auto again = RecordingClipTimeline{}.sanitized(12);
    EXPECT_NE(fresh.segments[0].id, again.segments[0].id);
}

TEST(RecordingClipTimelineTest, WholeSourceAndLegacyTrim) {
    EXPECT_TRUE(RecordingClipTimeline::wholeSource(0).segments.empty());
    EXPECT_TRUE(RecordingClipTimeline::wholeSource(-1).segments.empty());
    EXPECT_TRUE(RecordingClipTimeline::wholeSource(kNaN).segments.empty());

    struct Case {
        const char* name;
        double duration;
        std::optional<double> trimStart, trimEnd;
        std::vector<std::array<double, 3>> expected;
    };
    const Case cases[] = {
        {"no trims", 10, std::nullopt, std::nullopt, {{0, 10, 1}}},
        {"trim too short: whole source", 10, 2, 2.1, {{0, 10, 1}}},
        {"no trim end", 10, 2, std::nullopt, {{2, 10, 1}}},
        {"both trims", 10, 1, 7, {{1, 7, 1}}},
        {"trim end past the source", 10, 1, 70, {{1, 10, 1}}},
        {"not-a-number trim", 10, kNaN, 5, {{0, 10, 1}}},
        {"not-a-number trim end", 10, 1, kNaN, {{0, 10, 1}}},
        {"zero duration", 0, 1, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spansOf(RecordingClipTimeline::fromLegacyTrim(c.duration, c.trimStart, c.trimEnd)), c.expected);
    }
}

TEST(RecordingClipTimelineTest, LocationMapsEditorTimeToSource) {
    const auto timeline = twoClips();
    EXPECT_DOUBLE_EQ(timeline.duration(), 6);
    struct Case {
        double editorTime;
        size_t segment;
        double editorStart, offset, sourceTime;
    };
    const Case cases[] = {
        {4.0, 1, 4, 0, 6},   {3.999, 0, 0, 3.999, 3.999}, {6, 1, 4, 2, 10}, {100, 1, 4, 2, 10},
        {-1, 0, 0, 0, 0},    {5, 1, 4, 1, 8},             {kNaN, 0, 0, 0, 0}, {kEndless, 1, 4, 2, 10},
        {-kEndless, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editorTime);
        const auto location = timeline.location(c.editorTime);
        ASSERT_TRUE(location);
        EXPECT_EQ(location->segmentIndex, c.segment);
        EXPECT_EQ(location->segmentID, timeline.segments[c.segment].id);
        EXPECT_DOUBLE_EQ(location->editorStart, c.editorStart);
        EXPECT_NEAR(location->offset, c.offset, 1e-12);
        EXPECT_NEAR(location->sourceTime, c.sourceTime, 1e-12);
    }
    EXPECT_FALSE(RecordingClipTimeline{}.location(1));
}

TEST(RecordingClipTimelineTest, EditorTimeEditorRangeAndSlices) {
    const auto timeline = twoClips();
    EXPECT_FALSE(timeline.editorTime(5));
    EXPECT_DOUBLE_EQ(*timeline.editorTime(7), 4.5);
    EXPECT_DOUBLE_EQ(*timeline.editorTime(4.0000005), 4);  // held to the first segment's end
    EXPECT_DOUBLE_EQ(*timeline.editorTime(10), 6);
    EXPECT_FALSE(timeline.editorTime(kNaN));
    EXPECT_FALSE(RecordingClipTimeline{}.editorTime(0));

    EXPECT_EQ(timeline.editorRange(timeline.segments[1].id), (TimeRange{4, 6}));
    EXPECT_FALSE(timeline.editorRange(foundation::Uuid::make()));

    const auto slices = timeline.slices(2, 8);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0], (RecordingClipTimeline::Slice{timeline.segments[0].id, 2, 4, 2, 4}));
    EXPECT_EQ(slices[1], (RecordingClipTimeline::Slice{timeline.segments[1].id, 6, 8, 4, 5}));
    EXPECT_TRUE(timeline.slices(8, 2).empty());
    EXPECT_TRUE(timeline.slices(4.5, 5.5).empty());
    RecordingClipTimeline::Slice::IDHash hash;
    EXPECT_EQ(hash(slices[0].id()), hash(RecordingClipTimeline::Slice::ID{timeline.segments[0].id, 2, 4}));
}

TEST(RecordingClipTimelineTest, EditorRangesOfSourceRanges) {
    const auto timeline = twoClips();
    const TimeRange ranges[] = {{3, 7}, {4.5, 5.5}, {9, 12}};
    const auto mapped = timeline.editorRanges(ranges);
    // Segment order first, then range order: 3-4 in the first, 6-7 and 9-10 in the second.
    EXPECT_EQ(mapped.ranges, (std::vector<TimeRange>{{3, 4}, {4, 4.5}, {5.5, 6}}));
    EXPECT_DOUBLE_EQ(mapped.duration, 6);

    const auto empty = RecordingClipTimeline{}.editorRanges(ranges);
    EXPECT_TRUE(empty.ranges.empty());
    EXPECT_EQ(empty.duration, 0);
}

TEST(RecordingClipTimelineTest, Identity) {
    EXPECT_TRUE(timelineOf({{0, 9.9999995, 1.0000001}}).isIdentity(10));
    EXPECT_FALSE(timelineOf({{0, 9.9999995, 1.5}}).isIdentity(10));
    EXPECT_FALSE(timelineOf({{0, 5, 1}, {5, 10, 1}}).isIdentity(10));
    EXPECT_FALSE(RecordingClipTimeline{}.isIdentity(0));
}

TEST(RecordingClipTimelineTest, StoredForm) {
    const auto legacy = json::decode<RecordingClipTimeline>(
        R"({"segments":[{"start":1,"end":3},{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","sourceStart":4,"sourceEnd":6,"speed":2,"transitionOut":"broken"}]})",
        json::Coding::Session);
    ASSERT_TRUE(legacy) << legacy.error().description;
    ASSERT_EQ(legacy->segments.size(), 2u);
    EXPECT_EQ(legacy->segments[0].sourceStart, 1);
    EXPECT_EQ(legacy->segments[0].sourceEnd, 3);
    EXPECT_EQ(legacy->segments[0].speed, 1);
    EXPECT_FALSE(legacy->segments[0].transitionOut);
    EXPECT_FALSE(legacy->segments[1].transitionOut);  // a broken transition is dropped, not fatal
    EXPECT_EQ(legacy->segments[1].id.toString(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");

    auto bytes = json::encode(*legacy, json::Coding::Session);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("\"start\""), std::string::npos);
    EXPECT_NE(bytes->find(R"("sourceStart":1)"), std::string::npos);
    EXPECT_EQ(*json::decode<RecordingClipTimeline>(*bytes, json::Coding::Session), *legacy);

    for (const char* broken : {R"({})", R"({"segments":null})", R"({"segments":{}})"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(json::decode<RecordingClipTimeline>(broken, json::Coding::Session));
    }
    // A segment without times it can read is left out; a speed that can't be read is 1.
    const auto partly = json::decode<RecordingClipTimeline>(
        R"({"segments":[{"end":3},{"start":1},{"start":"1","end":3},{"start":1,"end":3,"speed":"fast"}]})",
        json::Coding::Session);
    ASSERT_TRUE(partly);
    ASSERT_EQ(partly->segments.size(), 1u);
    EXPECT_EQ(partly->segments[0].sourceStart, 1);
    EXPECT_EQ(partly->segments[0].speed, 1);
}

}  // namespace
