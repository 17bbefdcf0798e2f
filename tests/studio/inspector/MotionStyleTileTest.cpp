// The motion style tile: every tile's preview at one wall-clock time, and the press shrink.

#include <gtest/gtest.h>

#include <QPainter>

#include "studio/inspector/MotionStyleTile.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"

namespace studio::testing {
namespace {

TEST(MotionStyleTileTest, ThePreviewTimeIsTheWallClockModuloTenMinutes) {
    struct Case {
        double seconds;
        double time;
    } cases[] = {{0, 0}, {599.5, 599.5}, {600, 0}, {787000123.25, 523.25}, {-30, 570}};
    for (const Case& c : cases) EXPECT_NEAR(motionTileTime(c.seconds), c.time, 1e-6) << c.seconds;
    const double now = motionTileTimeNow();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 600);
}

TEST(MotionStyleTileTest, APressShrinksTheTileAndTheNameTakesTheSecondaryColourUnlessSelected) {
    testing_support::ensureApplication();
    MotionStyleTile tile(StudioMotionStyle::spin, StudioMotionPalette::ocean, false);
    tile.resize(90, tile.sizeHint().height());
    EXPECT_EQ(tile.text(), "Sweep");
    EXPECT_EQ(tile.accessibleName(), "Sweep");
    EXPECT_EQ(tile.focusPolicy(), Qt::NoFocus);

    // The name's darkest pixel: the secondary text colour unselected, the primary selected.
    const auto nameInk = [&tile] {
        const QImage picture = tile.grab().toImage();
        int darkest = 255;
        for (int y = 52; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) darkest = std::min(darkest, qGray(picture.pixel(x, y)));
        return darkest;
    };
    tile.setStyleSheet("background: white");
    const int unselected = nameInk();
    tile.setSelected(true);
    const int selected = nameInk();
    EXPECT_LT(selected, unselected);
    EXPECT_NEAR(unselected, qGray(ui::tokens::textSecondary.light), 40);

    emit tile.pressed();
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return tile.pressScale() < 0.97; }));
    emit tile.released();
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return std::abs(tile.pressScale() - 1) < 0.001; }));
}

}  // namespace
}  // namespace studio::testing
