// Where the export part band draws, scrolled or not, and where its handles take the part.
#include <gtest/gtest.h>

#include "studio/timeline/StudioExportPartGeometry.h"

namespace studio {
namespace {

// A 20 s recording at zoom 2 in a band 1,000 points wide and 200 high: 100 points a second; the
// ruler strip at 18…36.
const StudioTimelineScale kScale{1000, 20, 2};

TEST(ExportPartLayout, ShadesTheLanesOutsideThePartAndKeepsTheChipInside) {
    struct Case {
        const char* name;
        TimeRange part;
        double scrollX;
        double startX, endX;
        double beforeWidth, afterLeft, afterWidth;
        double chipX;
    };
    const Case cases[] = {
        {"in view", {2, 6}, 0, 200, 600, 200, 600, 400, 400},
        {"scrolled", {2, 6}, 150, 50, 450, 50, 450, 550, 250},
        {"from the start: no shade before", {0, 6}, 0, 0, 600, 0, 600, 400, 300},
        {"to the end in view: no shade after", {14, 20}, 1000, 400, 1000, 400, 1000, 0, 700},
        {"wholly left of the view", {1, 3}, 800, -700, -500, 0, 0, 1000, 70},
        {"wholly right of the view", {15, 18}, 0, 1500, 1800, 1000, 1800, 0, 930},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = StudioExportPartLayout::make(c.part, kScale, c.scrollX, {1000, 200}, 18, 18);
        EXPECT_DOUBLE_EQ(layout.startX, c.startX);
        EXPECT_DOUBLE_EQ(layout.endX, c.endX);
        EXPECT_EQ(layout.shadeBefore, QRectF(0, 36, c.beforeWidth, 164));
        EXPECT_EQ(layout.shadeAfter, QRectF(c.afterLeft, 36, c.afterWidth, 164));
        EXPECT_DOUBLE_EQ(layout.chipCenterX, c.chipX);
    }
    // On a band narrower than 140 points the right-hand limit wins.
    EXPECT_DOUBLE_EQ(StudioExportPartLayout::make({2, 6}, kScale, 0, {100, 80}, 18, 18).chipCenterX, 30);
    // A band shorter than the ruler has no lanes to shade.
    EXPECT_EQ(StudioExportPartLayout::make({2, 6}, kScale, 0, {1000, 20}, 18, 18).shadeBefore.height(), 0);
}

TEST(ExportPartDrag, EdgesStopHalfASecondApartInsideTheRecording) {
    const TimeRange base{4, 10};
    struct Case {
        const char* name;
        StudioExportPartEdge edge;
        double translation;
        TimeRange part;
    };
    const Case cases[] = {
        {"end out", StudioExportPartEdge::end, 300, {4, 13}},
        {"end past the start", StudioExportPartEdge::end, -900, {4, 4.5}},
        {"end past the recording", StudioExportPartEdge::end, 5000, {4, 20}},
        {"start in", StudioExportPartEdge::start, 150, {5.5, 10}},
        {"start past the end", StudioExportPartEdge::start, 900, {9.5, 10}},
        {"start before 0", StudioExportPartEdge::start, -900, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draggedExportPart(base, c.edge, c.translation, kScale), c.part);
    }
}

}  // namespace
}  // namespace studio
