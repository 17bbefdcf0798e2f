// The zoom look pictures and tiles: the ramp silhouettes of the zoom motions, the tilted card
// of the angle tiles, and how a tile marks, hovers and reports a click.

#include <gtest/gtest.h>

#include <QAccessible>

#include <QEnterEvent>

#include "studio/inspector/ZoomLookTiles.h"
#include "support/QtTestApplication.h"
#include "WidgetInput.h"

namespace studio::testing {
namespace {

using zoom::TiltPreset;
using zoom::ZoomStyle;

std::vector<QPointF> points(const QPainterPath& path) {
    std::vector<QPointF> all;
    for (int i = 0; i < path.elementCount(); ++i) all.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return all;
}

double highest(const QPainterPath& path) {
    double top = 1e9;
    for (const QPointF& p : points(path)) top = std::min(top, p.y());
    return top;
}

TEST(ZoomRampPathTest, SlopesHoldAndOvershootFollowTheStyleAndTheRoomGiven) {
    const QRectF rect(0, 0, 100, 20);
    // A cut is a block with upright sides whatever the ramp.
    EXPECT_EQ(points(zoomRampPath(ZoomStyle::cut, 40, 0.5, rect)),
              (std::vector<QPointF>{{0, 20}, {0, 10}, {100, 10}, {100, 20}, {0, 20}}));
    // A narrow shape keeps 32 % of its width for each slope: 20 wide with a ramp of 12 rises over 6.4.
    const QPainterPath narrow = zoomRampPath(ZoomStyle::smooth, 12, 0.62, QRectF(0, 0, 20, 20));
    EXPECT_NEAR(narrow.elementAt(3).x, 6.4, 1e-9);
    EXPECT_NEAR(narrow.elementAt(3).y, 20 - 0.62 * 20, 1e-9);
    struct Case {
        const char* name;
        ZoomStyle style;
        double depth;
        double top;
    };
    const Case cases[] = {
        {"a depth above 1 holds at the top edge", ZoomStyle::smooth, 1.5, 0},
        {"a depth of 0 holds at a tenth of the height", ZoomStyle::smooth, 0, 18},
        {"snappy without room above draws no overshoot", ZoomStyle::snappy, 1, 0},
        {"snappy overshoots by 12 % of its rise", ZoomStyle::snappy, 0.5, 10 - 1.2},
        {"drift climbs to the full hold", ZoomStyle::drift, 0.5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath path = zoomRampPath(c.style, 12, c.depth, rect);
        EXPECT_NEAR(highest(path), c.top, 1e-9);
        EXPECT_EQ(points(path).front(), QPointF(0, 20));
        EXPECT_EQ(points(path).back(), QPointF(0, 20));
    }
}

TEST(AngleGlyphTest, FlatFillsTheFrameAndTheSideTurnsMirrorEachOther) {
    const QRectF frame(0, 0, 34, 22);
    EXPECT_EQ(angleGlyphOutline(TiltPreset::flat, frame),
              QPolygonF({QPointF(0.75, 0.75), QPointF(33.25, 0.75), QPointF(33.25, 21.25), QPointF(0.75, 21.25)}));
    const QPolygonF left = angleGlyphOutline(TiltPreset::left, frame);
    const QPolygonF right = angleGlyphOutline(TiltPreset::right, frame);
    const double leftSide = left[3].y() - left[0].y(), rightSide = left[2].y() - left[1].y();
    EXPECT_GT(std::abs(leftSide - rightSide), 1) << "one upright side is drawn shorter";
    EXPECT_NEAR(right[3].y() - right[0].y(), rightSide, 1e-6) << "and the other one for the other turn";
    EXPECT_NEAR(right[2].y() - right[1].y(), leftSide, 1e-6);
    for (const QPointF& corner : angleGlyphOutline(TiltPreset::isoLeft, frame)) {
        EXPECT_TRUE(frame.contains(corner)) << "no edge is cut by more than a quarter";
    }
}

TEST(StudioAngleTileTest, TitlesAndHelpTexts) {
    struct Case {
        TiltPreset preset;
        const char* title;
        const char* help;
    };
    const Case cases[] = {
        {TiltPreset::flat, "Flat", "No turn - only the zoom"},
        {TiltPreset::back, "Lean", "Turn the screen lean during this zoom"},
        {TiltPreset::isoRight, "Iso right", "Turn the screen iso right during this zoom"},
        {TiltPreset::float_, "Float", "Turn the screen float during this zoom"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(angleTileTitle(c.preset), c.title);
        EXPECT_EQ(angleTileHelp(c.preset), c.help);
    }
}

TEST(StudioAngleTileTest, FillFollowsSelectionOverHoverAndAClickOnlyReports) {
    testing_support::ensureApplication();
    const auto hover = [](QWidget& tile) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&tile, &enter);
    };
    StudioAngleTile selected(TiltPreset::left, true);
    StudioAngleTile other(TiltPreset::right, false);
    EXPECT_DOUBLE_EQ(other.fillOpacity(), 0.07);
    hover(selected);
    hover(other);
    EXPECT_DOUBLE_EQ(selected.fillOpacity(), 0.13);
    EXPECT_DOUBLE_EQ(other.fillOpacity(), 0.11);

    ZoomMotionTile tile(ZoomStyle::drift, "Drift", false);
    tile.resize(70, tile.height());
    int clicks = 0;
    QObject::connect(&tile, &QAbstractButton::clicked, [&] { ++clicks; });
    clickWidget(&tile, {}, QPoint(1, 1));  // the corner, in the padding
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(tile.isSelected());
    EXPECT_EQ(tile.height(), 60) << "8 + ramp 4 + 20, 5 to the title, its line, 8";
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&tile)->state().selected);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&selected)->state().selected);
}

}  // namespace
}  // namespace studio::testing
