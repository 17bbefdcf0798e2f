// Where a lane block sits, where a dragged or trimmed zoom or camera moment lands in recording
// time, and how a span drawn on the zoom lane fits between its neighbours.
#include <gtest/gtest.h>

#include <vector>

#include "studio/timeline/StudioLaneBlockGeometry.h"

namespace studio {
namespace {

TEST(StudioLaneBlockFrame, IsAtLeast24PointsButInsideTheContent) {
    struct Case {
        const char* name;
        StudioTimelineScale scale;
        double start, end;
        double x, width;
    };
    const Case cases[] = {
        {"plain", {1000, 20, 1}, 2, 6, 100, 200},
        // 0.2 s at 50 points a second would be 10 points.
        {"short zoom is 24 wide", {1000, 20, 1}, 4, 4.2, 200, 24},
        {"content narrower than 24", {20, 20, 1}, 4, 4.2, 0, 20},
        {"pushed left at the end", {1000, 20, 1}, 19.9, 20, 976, 24},
        {"never left of 0", {1000, 20, 1}, -1, 1, 0, 100},
        {"zoomed content", {1000, 20, 4}, 10, 11, 2000, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = StudioLaneBlockFrame::place(c.scale, c.start, c.end);
        ASSERT_TRUE(frame);
        EXPECT_DOUBLE_EQ(frame->x, c.x);
        EXPECT_DOUBLE_EQ(frame->width, c.width);
    }
    EXPECT_FALSE(StudioLaneBlockFrame::place({1000, 0, 1}, 0, 1)) << "no length";
    EXPECT_FALSE(StudioLaneBlockFrame::place({0, 20, 1}, 0, 1)) << "no width";
    EXPECT_DOUBLE_EQ((StudioLaneBlockFrame{0, 200}.handleWidth()), 12);
    EXPECT_DOUBLE_EQ((StudioLaneBlockFrame{0, 30}.handleWidth()), 6.6);
}

// 0–4 s kept, 4–6 s cut away, 6–20 s at double speed: editor 0–4 is source 0–4, editor 4–11 is
// source 6–20. 11 s of output for 20 s of recording.
RecordingClipTimeline cutAndSpedUp() {
    return RecordingClipTimeline{{RecordingClipSegment::make(0, 4), RecordingClipSegment::make(6, 20, 2)}};
}

TEST(LaneItemDrag, MovesInEditorTimeAndKeepsTheRecordingLength) {
    const RecordingClipTimeline clips = cutAndSpedUp();
    // Source 1–2 shows at editor 1–2.
    const StudioLaneItemOrigin origin{{1, 2}, 1, 2};
    struct Case {
        const char* name;
        double delta;
        TimeRange moved;
    };
    const Case cases[] = {
        {"still", 0, {1, 2}},
        {"within the first clip", 1.5, {2.5, 3.5}},
        {"across the cut keeps 1 s of recording", 4, {8, 9}},
        {"stops at 0", -5, {0, 1}},
        // Editor start held at 11 − 1 = 10, source 18; the end stays inside the recording.
        {"stops at the end", 40, {18, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(movedLaneItem(origin, c.delta, 11, 20, clips), c.moved);
    }
    // An item across the cut holds more recording than its editor length shows: at the end its
    // start backs off so that all of it stays inside the recording.
    EXPECT_EQ(movedLaneItem({{3, 7}, 3, 4.5}, 40, 11, 20, clips), (TimeRange{16, 20}));
    // No clip under the time: the recording's start.
    EXPECT_EQ(movedLaneItem(origin, 3, 11, 20, RecordingClipTimeline{}), (TimeRange{0, 1}));
}

TEST(LaneItemDrag, TrimsStopShortOfTheOtherEnd) {
    const RecordingClipTimeline clips = cutAndSpedUp();
    const StudioLaneItemOrigin origin{{1, 3}, 1, 3};
    struct Case {
        const char* name;
        StudioLaneBlockPart handle;
        double delta;
        double shortest;
        TimeRange trimmed;
    };
    const Case cases[] = {
        {"end out", StudioLaneBlockPart::endHandle, 0.5, 0.5, {1, 3.5}},
        {"end across the cut", StudioLaneBlockPart::endHandle, 2, 0.5, {1, 8}},
        {"end past the start stops 0.5 s after it", StudioLaneBlockPart::endHandle, -5, 0.5, {1, 1.5}},
        {"camera moments keep 1 s", StudioLaneBlockPart::endHandle, -5, 1, {1, 2}},
        {"end past the recording", StudioLaneBlockPart::endHandle, 50, 0.5, {1, 20}},
        {"start in", StudioLaneBlockPart::startHandle, 1, 0.5, {2, 3}},
        {"start past the end stops 0.5 s before it", StudioLaneBlockPart::startHandle, 5, 0.5, {2.5, 3}},
        {"start before 0", StudioLaneBlockPart::startHandle, -4, 0.5, {0, 3}},
        {"camera start keeps 1 s", StudioLaneBlockPart::startHandle, 5, 1, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimmedLaneItem(origin, c.handle, c.delta, c.shortest, 20, clips), c.trimmed);
    }
}

TEST(ZoomLaneSpan, FitsTheGapAroundWhereTheDragBegan) {
    const std::vector<TimeRange> zooms{{2, 4}, {8, 9}};
    struct Case {
        const char* name;
        double anchor, time;
        TimeRange span;
    };
    const Case cases[] = {
        {"inside the gap", 5, 7, {5, 7}},
        {"stops at the next zoom", 5, 12, {5, 8}},
        {"stops at the previous zoom", 6, 1, {4, 6}},
        {"from the start", 1, 0, {0, 1}},
        {"to the end", 10, 30, {10, 20}},
        {"back at the anchor", 5, 5, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedZoomSpan(c.anchor, c.time, zooms, 20), c.span);
    }
}

}  // namespace
}  // namespace studio
