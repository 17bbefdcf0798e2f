// The motion style tile: every tile's preview at one wall-clock time, the press shrink, and
// reference pictures of the six tiles in light and dark.

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QPainter>

#include "foundation/Clock.h"
#include "studio/inspector/MotionStyleTile.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "WidgetReferencePictures.h"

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
    const foundation::FakeClock pinned(foundation::Date::fromSecondsSinceReferenceDate(787000123.25));
    EXPECT_NEAR(motionTileTime(pinned), 523.25, 1e-6);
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

TEST(MotionStyleTileTest, ReferencePicturesOfTheSixTiles) {
    testing_support::ensureApplication();
    // Every tile at one moment, 523.25 s into the loop, so the pictures hold still.
    const foundation::FakeClock pinned(foundation::Date::fromSecondsSinceReferenceDate(787000123.25));
    constexpr StudioMotionStyle styles[] = {StudioMotionStyle::aurora, StudioMotionStyle::mesh,
                                            StudioMotionStyle::waves,  StudioMotionStyle::bokeh,
                                            StudioMotionStyle::spin,   StudioMotionStyle::pulse};
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        // The inspector's grid: three columns, "Sweep" chosen, in the ocean palette in light and
        // the sunset one in dark.
        QWidget grid;
        grid.setAutoFillBackground(true);
        QPalette palette = grid.palette();
        palette.setColor(QPalette::Window, ui::tokens::cardBackground.resolve(appearance));
        grid.setPalette(palette);
        auto* cells = new QGridLayout(&grid);
        cells->setContentsMargins(8, 8, 8, 8);
        cells->setHorizontalSpacing(8);
        cells->setVerticalSpacing(10);
        const StudioMotionPalette colours =
            appearance == ui::Appearance::light ? StudioMotionPalette::ocean : StudioMotionPalette::sunset;
        for (int i = 0; i < 6; ++i) {
            auto* tile = new MotionStyleTile(styles[i], colours, styles[i] == StudioMotionStyle::spin);
            tile->setClock(pinned);
            cells->addWidget(tile, i / 3, i % 3);
        }
        grid.resize(3 * 88 + 2 * 8 + 16, grid.sizeHint().height());
        grid.show();
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return grid.isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(matchesWidgetReference(grid.grab().toImage(), "motion-tiles-" + tone));
    }
    ui::setAppAppearance(ui::Appearance::light);
}

}  // namespace
}  // namespace studio::testing
