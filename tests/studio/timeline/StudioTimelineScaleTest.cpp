#include <gtest/gtest.h>

#include "studio/timeline/StudioTimelineScale.h"

namespace studio {
namespace {

TEST(StudioTimelineScale, PlacesTimeAlongTheContent) {
    const StudioTimelineScale scale{.viewportWidth = 1000, .duration = 100, .zoom = 4};
    EXPECT_DOUBLE_EQ(scale.contentWidth(), 4000);
    EXPECT_DOUBLE_EQ(scale.pointsPerSecond(), 40);
    EXPECT_DOUBLE_EQ(scale.time(1000), 25);
    EXPECT_DOUBLE_EQ(scale.x(25), 1000);
    EXPECT_DOUBLE_EQ(scale.x(-3), 0);
    EXPECT_DOUBLE_EQ(scale.x(500), 4000);
    EXPECT_DOUBLE_EQ(scale.time(99999), 100);
    // Zoomed out below 1 the content still fills the view.
    EXPECT_DOUBLE_EQ((StudioTimelineScale{.viewportWidth = 1000, .duration = 10, .zoom = 0.5}.contentWidth()), 1000);
}

TEST(StudioTimelineScale, AnEmptyRecordingMapsEverythingToZero) {
    const StudioTimelineScale scale{.viewportWidth = 800, .duration = 0, .zoom = 3};
    EXPECT_EQ(scale.pointsPerSecond(), 0);
    EXPECT_EQ(scale.x(12), 0);
    EXPECT_EQ(scale.time(400), 0);
    EXPECT_EQ(scale.maxZoom(), 1);
}

TEST(StudioTimelineScale, DeepestZoomIsCappedPerSecondAndInAll) {
    struct Case { double width, duration, maxZoom; };
    for (const Case& c : {Case{1000, 10, 2.4}, Case{1000, 3600, 100}, Case{1, 60, 1},
                          Case{1000, 1, 1}}) {
        EXPECT_DOUBLE_EQ((StudioTimelineScale{.viewportWidth = c.width, .duration = c.duration}.maxZoom()),
                         c.maxZoom)
            << c.width << " wide, " << c.duration << " s";
    }
}

TEST(StudioTimeLabel, WritesMinutesAndTenthsAndNeverSixtySeconds) {
    struct Case { double seconds; const char* text; };
    for (const Case& c : {Case{65.3, "1:05.3"}, Case{0, "0:00.0"}, Case{600, "10:00.0"}, Case{-4, "0:00.0"},
                          Case{59.94, "0:59.9"}, Case{59.96, "1:00.0"}, Case{60, "1:00.0"},
                          Case{3599.96, "60:00.0"},
                          Case{std::numeric_limits<double>::quiet_NaN(), "0:00.0"}}) {
        EXPECT_EQ(studioTimeLabel(c.seconds).toStdString(), c.text) << c.seconds;
    }
}

TEST(StudioLaneBlockPaint, HoverLightensUnlessSelected) {
    const QRectF rect(0, 0, 100, 20);
    const QColor green(40, 160, 80);
    auto top = [&](bool hovered, bool selected) {
        const StudioLaneBlockPaint paint{.color = green, .isSelected = selected, .isHovered = hovered};
        return paint.fill(rect).stops().front().second;
    };
    EXPECT_GT(top(true, false).lightnessF(), top(false, false).lightnessF());
    EXPECT_EQ(top(true, true), top(false, true));
    // Shaded top to bottom: lighter above, darker below.
    const auto stops = StudioLaneBlockPaint{.color = green}.fill(rect).stops();
    EXPECT_GT(stops.front().second.lightnessF(), green.lightnessF());
    EXPECT_LT(stops.back().second.lightnessF(), green.lightnessF());
    // With an end colour the gradient runs along the block.
    const QLinearGradient along = StudioLaneBlockPaint{.color = green, .endColor = QColor(Qt::blue)}.fill(rect);
    EXPECT_EQ(along.start().y(), along.finalStop().y());
    EXPECT_EQ(along.stops().back().second, QColor(Qt::blue).toRgb());
}

} // namespace
} // namespace studio
