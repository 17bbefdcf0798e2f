#include "capture/CaptureBarPlacement.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

// A 1440 × 900 display with a 24 pt top panel and no taskbar, bar 600 × 78.
CaptureBarLayoutInput display(QRectF selection, double bottom = 0) {
    CaptureBarLayoutInput in;
    in.display = QSizeF(1440, 900);
    in.topInset = 24;
    in.bottomInset = bottom;
    in.selection = selection;
    in.barSize = QSizeF(600, 78);
    return in;
}

TEST(CaptureBarPlacementTest, BarGoesBelowAboveOrInsideTheSelection) {
    struct Case {
        const char* name;
        QRectF selection;
        double bottom;
        QPointF center;
    };
    const Case cases[] = {
        {"room below", {500, 300, 300, 200}, 0, {650, 500 + 14 + 39}},
        // 600 + 14 + 78 = 692 > 900 − 250 − 14: no room below.
        {"near the taskbar, room above", {500, 300, 300, 300}, 250, {650, 300 - 14 - 39}},
        // Whole display: the bar's lower edge at H − B − 46.
        {"whole display", {0, 0, 1440, 900}, 40, {720, 900 - 40 - 46 - 39}},
        {"far left", {0, 300, 100, 100}, 0, {14 + 300, 400 + 53}},
        {"far right", {1400, 300, 40, 100}, 0, {1440 - 14 - 300, 400 + 53}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(barCenter(display(c.selection, c.bottom)), c.center);
    }
}

TEST(CaptureBarPlacementTest, UnmeasuredSizesAndNarrowDisplays) {
    auto in = display({500, 300, 300, 200});
    in.barSize = QSizeF(0, 0);
    // The bar counts as 600 × 78 for its own place…
    EXPECT_EQ(barCenter(in), QPointF(650, 553));
    // …but 0 × 0 for the menu: more room above its centre line than below it, and the
    // unmeasured menu's left edge lines up with the bar's centre.
    EXPECT_TRUE(menuOpensAbove(in));
    EXPECT_EQ(menuCenter(in), QPointF(650 + 130, 553 - 8 - 60));

    // A display narrower than the bar: the right-hand limit wins.
    in.display = QSizeF(500, 900);
    EXPECT_EQ(barCenter(in).x(), 500 - 14 - 300);
}

TEST(CaptureBarPlacementTest, MenuSideHeightAndAnchor) {
    // Bar centred at y = 450 on a 900 pt display with T = 24, B = 0, bar 600 × 78:
    // above = (411 − 8) − 44 = 359, below = 888 − 497 = 391.
    auto in = display({500, 300, 300, 97});
    ASSERT_EQ(barCenter(in).y(), 450);
    EXPECT_FALSE(menuOpensAbove(in));
    EXPECT_EQ(menuMaxHeight(in), 391);
    // A tie opens above: 16 pt lower, both sides have 375 pt.
    in.selection.translate(0, 16);
    EXPECT_TRUE(menuOpensAbove(in));
    // Very little room either side still gives 120.
    in.display = QSizeF(1440, 200);
    in.selection = QRectF(0, 0, 1440, 200);
    EXPECT_EQ(menuMaxHeight(in), 120);

    auto chip = display({500, 300, 300, 200});
    chip.menuSize = QSizeF(260, 140);
    chip.chipFrame = QRectF(1380, 520, 50, 40);
    EXPECT_EQ(menuCenter(chip).x(), 1440 - 12 - 130) << "12 pt inside the right edge";
}

TEST(CaptureBarPlacementTest, RatioMenuHangsUnderItsTile) {
    CaptureBarLayoutInput in;
    in.display = QSizeF(1440, 900);
    in.ratioTileFrame = QRectF(600, 30, 80, 40);
    EXPECT_EQ(ratioMenuCenter(in), QPointF(640, 70 + 18 + 110));
    in.ratioTileFrame = QRectF(1400, 30, 40, 40);
    in.ratioMenuSize = QSizeF(260, 300);
    EXPECT_EQ(ratioMenuCenter(in), QPointF(1440 - 12 - 130, 70 + 18 + 150));
}

TEST(CaptureBarPlacementTest, BottomInsetIsTheTaskbar) {
    EXPECT_EQ(bottomInset({0, 0, 1440, 900}, {0, 0, 1440, 870}), 30);
    EXPECT_EQ(bottomInset({0, 0, 1440, 900}, {0, 24, 1440, 876}), 0);
}

TEST(CaptureBarPlacementTest, HitRegionsGrowBy2WithMaximumEdgesOut) {
    const std::vector<QRectF> rects{{100, 100, 50, 20}};
    struct Case {
        QPointF point;
        bool inside;
    };
    const Case cases[] = {
        {{98, 98}, true},       // the grown minimum corner is inside
        {{97.9, 110}, false},   // beyond 2 pt left
        {{151.9, 110}, true},   // under 2 pt right of the maximum edge
        {{152, 110}, false},    // the grown maximum edge is out
        {{120, 122}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x());
        EXPECT_EQ(chromeContains(rects, c.point), c.inside);
        const QPoint pixel(static_cast<int>(std::floor(c.point.x())),
                           static_cast<int>(std::floor(c.point.y())));
        if (c.point == QPointF(pixel)) { EXPECT_EQ(chromeRegion(rects).contains(pixel), c.inside); }
    }
    EXPECT_FALSE(chromeContains({}, {0, 0}));
    EXPECT_TRUE(chromeRegion({}).isEmpty());
    // Overlaps and duplicates change nothing.
    EXPECT_EQ(chromeRegion({{0, 0, 10, 10}, {0, 0, 10, 10}}), chromeRegion({{0, 0, 10, 10}}));
}

}  // namespace
}  // namespace capture
