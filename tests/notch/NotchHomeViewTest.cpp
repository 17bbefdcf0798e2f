#include "notch/view/NotchHomeView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QImage>

#include "notch/view/NotchHoverButton.h"

#include "notch/NotchPresenterOnFakes.h"
#include "notch/NotchSheetLayout.h"

namespace notch {
namespace {

namespace home = home_layout;

TEST(NotchHomeLayoutTest, TilesStaggerInAndLeaveTogether) {
    for (int step = 0; step < 5; ++step) {
        const home::Entrance in = home::entrance(step, true, false);
        EXPECT_EQ(in.curve, home::Entrance::Curve::spring);
        EXPECT_DOUBLE_EQ(in.delay, 0.1 + 0.035 * step);
        EXPECT_DOUBLE_EQ(in.hiddenOffset, -12);
        const home::Entrance out = home::entrance(step, false, false);
        EXPECT_EQ(out.curve, home::Entrance::Curve::easeOut);
        EXPECT_DOUBLE_EQ(out.delay, 0);
        EXPECT_DOUBLE_EQ(out.duration, 0.1);
        // Reduce motion: one fade, all together, nothing but opacity.
        const home::Entrance still = home::entrance(step, true, true);
        EXPECT_EQ(still.curve, home::Entrance::Curve::easeInOut);
        EXPECT_DOUBLE_EQ(still.delay, 0);
        EXPECT_DOUBLE_EQ(still.duration, 0.16);
        EXPECT_DOUBLE_EQ(still.hiddenBlur, 0);
        EXPECT_DOUBLE_EQ(still.hiddenScale, 1);
        EXPECT_DOUBLE_EQ(still.hiddenOffset, 0);
    }
    EXPECT_EQ(home::tileTooltip(home::tiles()[0]), "Screenshot: pick what to capture");
}

class NotchHomeViewTest : public ::testing::Test, public NotchPresenterOnFakes {
protected:
    void SetUp() override {
        screens.setScreens({platform::Screen{.displayID = 1,
                                             .frame = QRectF(0, 0, 1440, 900),
                                             .visibleFrame = QRectF(0, 24, 1440, 876)}});
    }

    std::unique_ptr<NotchHomeView> makeHome(bool reduceMotion = false) {
        auto view = std::make_unique<NotchHomeView>(
            presenter.state(),
            NotchSurfaceServices{.reduceMotion = [reduceMotion] { return reduceMotion; },
                                 .presenter = &presenter,
                                 .capture = [this](NotchCaptureAction a) { started.push_back(a); }},
            clock);
        view->resize(760, 190);
        return view;
    }

    std::vector<NotchCaptureAction> started;
};

TEST_F(NotchHomeViewTest, ATileStartsItsCaptureOnceTheSheetIsOutOfTheWay) {
    presenter.expand(NotchSurface::home());
    auto home = makeHome();
    ASSERT_EQ(home->tiles().size(), 5u);
    static_cast<QAbstractButton*>(home->tiles()[1])->click();  // Record
    EXPECT_FALSE(presenter.isExpanded());
    clock.advance(0.35);
    EXPECT_TRUE(started.empty());
    clock.advance(0.01);
    EXPECT_EQ(started, std::vector<NotchCaptureAction>{NotchCaptureAction::record});
}

TEST_F(NotchHomeViewTest, TilesDropInOneAfterAnotherWhenTheNotchOpens) {
    auto home = makeHome();
    EXPECT_DOUBLE_EQ(home->entranceProgress(0), 0) << "made before the drop-in: hidden";
    presenter.state().setPresented(true);
    EXPECT_TRUE(home->isAnimating());
    clock.advance(0.12);
    home->tick();
    EXPECT_GT(home->entranceProgress(0), 0);
    EXPECT_DOUBLE_EQ(home->entranceProgress(1), 0) << "the second tile starts 35 ms later";
    for (int i = 0; i < 200 && home->isAnimating(); ++i) {
        clock.advance(1.0 / 60);
        home->tick();
    }
    EXPECT_FALSE(home->isAnimating()) << "the tiles settle and the ticks stop";
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(home->entranceProgress(i), 1);
}

TEST_F(NotchHomeViewTest, ReduceMotionFadesAllTilesTogether) {
    auto home = makeHome(/*reduceMotion=*/true);
    presenter.state().setPresented(true);
    clock.advance(0.08);
    home->tick();
    const double first = home->entranceProgress(0);
    EXPECT_GT(first, 0);
    for (int i = 1; i < 5; ++i) EXPECT_DOUBLE_EQ(home->entranceProgress(i), first);
    clock.advance(0.08);
    home->tick();
    EXPECT_DOUBLE_EQ(home->entranceProgress(4), 1);
}

// A hovered tile grows about its centre: its top edge rises as far as its bottom edge drops.
TEST_F(NotchHomeViewTest, AHoveredTileGrowsAboutItsCentre) {
    auto home = makeHome(/*reduceMotion=*/true);
    presenter.state().setPresented(true);
    for (int i = 0; i < 60 && home->isAnimating(); ++i) {
        clock.advance(1.0 / 60);
        home->tick();
    }
    auto* tile = static_cast<NotchHoverButton*>(home->tiles()[0]);
    const auto picture = [&] {
        QImage image(tile->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        tile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage rest = picture();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(tile, &enter);
    for (QDeadlineTimer limit(2000); tile->hoverProgress() < 1 && !limit.hasExpired();) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_DOUBLE_EQ(tile->hoverProgress(), 1);
    const QImage hovered = picture();
    // At rest the card is the row's 132-point frame, with two points of room above and below;
    // hovered, it reaches into the room's inner rows alike.
    const int x = tile->width() / 2;
    ASSERT_EQ(tile->height(), 132 + 4);
    EXPECT_LE(qAlpha(rest.pixel(x, 1)), 3) << "the room above the card is clear";
    EXPECT_GT(qAlpha(rest.pixel(x, 2)), 0) << "the card starts at the frame's top";
    EXPECT_GT(qAlpha(rest.pixel(x, 133)), 0) << "and ends at its bottom";
    const int bottom = tile->height() - 2;
    const int top = qAlpha(hovered.pixel(x, 1)) - qAlpha(rest.pixel(x, 1));
    const int low = qAlpha(hovered.pixel(x, bottom)) - qAlpha(rest.pixel(x, bottom));
    EXPECT_GT(top, 8) << "the top edge rises";
    EXPECT_NEAR(top, low, 6) << "as far as the bottom edge drops";
}

}  // namespace
}  // namespace notch
