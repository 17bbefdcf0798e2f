#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "studio/document/RecordingClipTimeline.h"

namespace {

using studio::RecordingClipSegment;
using studio::RecordingClipTimeline;
using studio::RecordingClipTransition;
using studio::TimeRange;
using Spans = std::vector<std::array<double, 3>>;

constexpr double kInf = std::numeric_limits<double>::infinity();

RecordingClipTimeline timelineOf(const Spans& spans) {
    RecordingClipTimeline timeline;
    for (const auto& [start, end, speed] : spans) {
        timeline.segments.push_back(RecordingClipSegment::make(start, end, speed));
    }
    return timeline;
}

Spans spansOf(const std::vector<RecordingClipSegment>& segments) {
    Spans spans;
    for (const auto& s : segments) spans.push_back({s.sourceStart, s.sourceEnd, s.speed});
    return spans;
}

const RecordingClipTransition kFade{RecordingClipTransition::Kind::fadeToBlack, 0.5};

RecordingClipTimeline oneClipWithFade(double speed = 1) {
    auto timeline = timelineOf({{0, 10, speed}});
    timeline.segments[0].transitionOut = kFade;
    return timeline;
}

TEST(RecordingClipTimelineEditsTest, SplitAndJoinBack) {
    const auto timeline = oneClipWithFade();
    const auto split = timeline.split(5);
    ASSERT_TRUE(split);
    EXPECT_EQ(spansOf(split->segments), (Spans{{0, 5, 1}, {5, 10, 1}}));
    EXPECT_EQ(split->segments[0].id, timeline.segments[0].id);
    EXPECT_FALSE(split->segments[0].transitionOut);
    EXPECT_EQ(split->segments[1].id, split->segmentID);
    EXPECT_EQ(split->segments[1].transitionOut, kFade);

    for (size_t piece : {0u, 1u}) {
        SCOPED_TRACE(piece);
        const auto joined = RecordingClipTimeline{split->segments}.join(split->segments[piece].id);
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->segments, timeline.segments);
        EXPECT_EQ(joined->segmentID, timeline.segments[0].id);
    }

    EXPECT_FALSE(timeline.split(0.1));
    EXPECT_FALSE(timeline.split(9.95));
    EXPECT_FALSE(RecordingClipTimeline{}.split(1));
    // On a cut the later segment answers, at its very start: refused.
    EXPECT_FALSE(RecordingClipTimeline{split->segments}.split(5));

    const auto fast = oneClipWithFade(2);
    EXPECT_FALSE(fast.split(5));  // source 10: nothing left after it
    EXPECT_EQ(spansOf(fast.split(2.5)->segments), (Spans{{0, 5, 2}, {5, 10, 2}}));
}

TEST(RecordingClipTimelineEditsTest, Joining) {
    EXPECT_TRUE(timelineOf({{0, 4, 1}, {4.0003, 8, 1}}).areJoinable(0, 1));
    EXPECT_FALSE(timelineOf({{0, 4, 1}, {4.001, 8, 1}}).areJoinable(0, 1));
    EXPECT_FALSE(timelineOf({{0, 4, 1}, {6, 8, 1}}).areJoinable(0, 1));
    EXPECT_FALSE(timelineOf({{0, 4, 1}, {4, 8, 1}}).areJoinable(0, 2));

    const auto pair = timelineOf({{0, 4, 1}, {4, 8, 2}});
    const auto fromSecond = pair.join(pair.segments[1].id);
    ASSERT_TRUE(fromSecond);
    EXPECT_EQ(spansOf(fromSecond->segments), (Spans{{0, 8, 2}}));
    EXPECT_EQ(fromSecond->segmentID, pair.segments[0].id);
    EXPECT_EQ(spansOf(pair.join(pair.segments[0].id)->segments), (Spans{{0, 8, 1}}));

    const auto apart = timelineOf({{0, 4, 1}, {6, 8, 1}});
    EXPECT_FALSE(apart.join(apart.segments[0].id));
    EXPECT_FALSE(pair.join(foundation::Uuid::make()));
}

TEST(RecordingClipTimelineEditsTest, Deleting) {
    const auto one = timelineOf({{0, 10, 1}});
    EXPECT_FALSE(one.deleting(one.segments[0].id));

    auto three = timelineOf({{0, 2, 1}, {3, 5, 1}, {6, 8, 1}});
    three.segments[0].transitionOut = kFade;
    EXPECT_FALSE(three.deleting(foundation::Uuid::make()));
    const auto remaining = three.deleting(three.segments[1].id);
    ASSERT_TRUE(remaining);
    EXPECT_EQ(*remaining, (std::vector{three.segments[0], three.segments[2]}));
    EXPECT_EQ((*remaining)[0].transitionOut, kFade);

    // What remains must still be a usable piece of footage.
    const auto sliver = timelineOf({{0, 0.05, 1}, {3, 5, 1}});
    EXPECT_FALSE(sliver.deleting(sliver.segments[1].id));
}

TEST(RecordingClipTimelineEditsTest, CuttingSourceRanges) {
    const auto timeline = oneClipWithFade();
    const auto id = timeline.segments[0].id;

    const TimeRange words[] = {{2, 3}, {2.5, 4}};
    const auto cut = timeline.cutting(words);
    ASSERT_TRUE(cut);
    EXPECT_EQ(spansOf(*cut), (Spans{{0, 2, 1}, {4, 10, 1}}));
    EXPECT_EQ((*cut)[0].id, id);
    EXPECT_FALSE((*cut)[0].transitionOut);
    EXPECT_NE((*cut)[1].id, id);
    EXPECT_EQ((*cut)[1].transitionOut, kFade);

    const TimeRange nearEnd[] = {{1.95, 9.95}};
    const auto tail = timeline.cutting(nearEnd);
    EXPECT_EQ(spansOf(*tail), (Spans{{0, 1.95, 1}}));
    EXPECT_EQ((*tail)[0].id, id);
    EXPECT_FALSE((*tail)[0].transitionOut);

    const TimeRange everything[] = {{0, 10}};
    EXPECT_FALSE(timeline.cutting(everything));
    const TimeRange unusable[] = {{3, 3}, {2, kInf}, {5, 4}};
    EXPECT_EQ(*timeline.cutting(unusable), timeline.segments);

    // Untouched segments come out as they were.
    const auto two = timelineOf({{0, 4, 1}, {6, 10, 2}});
    const TimeRange inSecond[] = {{7, 8}};
    const auto partly = two.cutting(inSecond);
    EXPECT_EQ((*partly)[0], two.segments[0]);
    EXPECT_EQ(spansOf(*partly), (Spans{{0, 4, 1}, {6, 7, 2}, {8, 10, 2}}));
}

TEST(RecordingClipTimelineEditsTest, MergingRanges) {
    const TimeRange ranges[] = {{2, 3}, {1, 2}, {7, 6}, {5, 9}, {6, 7}, {-kInf, 0}};
    EXPECT_EQ(RecordingClipTimeline::mergedSourceRanges(ranges), (std::vector<TimeRange>{{1, 3}, {5, 9}}));
}

TEST(RecordingClipTimelineEditsTest, ExportPart) {
    const auto timeline = timelineOf({{0, 4, 1}, {6, 10, 2}});
    const auto part = timeline.exportPart(2, 7);
    ASSERT_TRUE(part);
    EXPECT_EQ(spansOf(*part), (Spans{{2, 4, 1}, {6, 10, 2}}));
    EXPECT_EQ((*part)[1].id, timeline.segments[1].id);

    EXPECT_FALSE(timeline.exportPart(3.95, 4.05));  // two slivers under 0.12 s
    EXPECT_FALSE(timeline.exportPart(1, kInf));
    EXPECT_EQ(spansOf(*timeline.exportPart(4.5, 5.5)), (Spans{{7, 9, 2}}));
}

}  // namespace
