#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "motion/MotionOverlayFrame.h"
#include "motion/MotionPlan.h"
#include "support/GuiApplication.h"

namespace motion {
namespace {

using test_support::ensureGuiApplication;

QImage drawnOverlay(const MotionOverlayFrame& frame, QSize size = {640, 400}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    frame.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The box of the pill: pixels far darker than the ground (its faint shadow stays out).
QRect pillBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(MotionOverlayFrame, EmptyMeansNoCaptionNoCardAndNoFade) {
    EXPECT_TRUE(MotionOverlayFrame{}.isEmpty());
    EXPECT_FALSE(MotionOverlayFrame{.card = MotionCardFrame{}}.isEmpty());
    EXPECT_TRUE(MotionOverlayFrame{.fade = 0.001}.isEmpty());
    EXPECT_FALSE(MotionOverlayFrame{.fade = 0.0011}.isEmpty());
    EXPECT_FALSE(MotionOverlayFrame{.title = "Hello"}.isEmpty());
}

TEST(MotionOverlayFrame, TheFadeDarkensTheWholeFrame) {
    ensureGuiApplication();
    EXPECT_EQ(drawnOverlay({.fade = 1}).pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(drawnOverlay({.fade = 3}).pixel(630, 390), qRgb(0, 0, 0));  // held to black
    EXPECT_NEAR(qRed(drawnOverlay({.fade = 0.5}).pixel(320, 200)), 128, 1);
    EXPECT_EQ(drawnOverlay({.fade = 0.001}).pixel(320, 200), qRgb(255, 255, 255));
    // A frame one point high draws nothing.
    EXPECT_EQ(drawnOverlay({.fade = 1}, {640, 1}).pixel(5, 0), qRgb(255, 255, 255));
}

TEST(MotionOverlayFrame, TheCardIsDrawnOverTheFade) {
    ensureGuiApplication();
    MotionCard card;
    card.isOn = true;
    card.title = "Thanks";
    card.look = MotionCardLook::light;
    const QImage image = drawnOverlay({.fade = 1, .card = MotionCardFrame{card, 2, 0, true}});
    EXPECT_GT(qRed(image.pixel(320, 20)), 200);  // the light card, not the black fade
    // Half-way in, the outro lets the black show through.
    const QImage half = drawnOverlay({.fade = 1, .card = MotionCardFrame{card, 0.225, 0, true}});
    EXPECT_NEAR(qRed(half.pixel(320, 20)), qRed(image.pixel(320, 20)) / 2, 3);
}

TEST(MotionOverlayFrame, TheCaptionPillSitsNearTheBottomOnceItHasComeIn) {
    ensureGuiApplication();
    // Age 0: not come in yet, nothing drawn.
    EXPECT_TRUE(pillBox(drawnOverlay({.title = "Quarterly numbers", .titleAge = 0})).isEmpty());
    // Fully in and resting: centred, its bottom edge 7 % of the height above the frame's.
    const QRect pill = pillBox(drawnOverlay({.title = "Quarterly numbers", .titleAge = 2}));
    ASSERT_FALSE(pill.isEmpty());
    EXPECT_NEAR(pill.center().x(), 320, 2);
    const double f = std::min(0.06 * 400, 0.065 * 640);  // 24
    EXPECT_NEAR(pill.bottom() + 1, 400 - 0.07 * 400, 2);
    EXPECT_NEAR(pill.height(), 2.04 * f, 2);
    // Gone once it has left.
    EXPECT_TRUE(
        pillBox(drawnOverlay({.title = "Quarterly numbers", .titleAge = 2, .titleLeaving = 1}))
            .isEmpty());
}

TEST(MotionOverlayFrame, ALongTitleIsSetSmallerToFitEightyPercent) {
    ensureGuiApplication();
    const std::string title(120, 'W');
    const QRect pill = pillBox(drawnOverlay({.title = title, .titleAge = 2}));
    ASSERT_FALSE(pill.isEmpty());
    // The text takes 80 % of the width at most; the pill adds 0.75 f on either side.
    EXPECT_LE(pill.width(), 0.8 * 640 + 1.5 * 24 + 2);
    EXPECT_LT(pill.height(), 2.04 * 24);
    EXPECT_GT(pill.width(), 0.6 * 640);
}

MotionPlan captionedPlan() {
    MotionPlan plan = MotionPlan::standard();
    plan.shots[0].title = "  First  ";
    plan.shots[1].title = " \n ";  // blank: no caption
    plan.shots[2].title = "Third";
    return plan;
}

// The caption of the plan at chosen times (standard timing: shots at 1.1, 3.1, 5.5, 7.9 s).
TEST(MotionOverlay, CaptionWindows) {
    const MotionPlan plan = captionedPlan();
    struct Case {
        double t;
        std::optional<std::string> title;
        double age, leaving;
    };
    const Case cases[] = {
        {0.5, std::nullopt, 0, 0},
        {0.86, "First", 0.01, 0},  // from a quarter second before the shot
        {1.5, "First", 0.65, 0},
        {2.1, "First", 1.25, 0},       // the hold's last instant
        {2.275, "First", 1.425, 0.5},  // leaving during the move
        {2.46, std::nullopt, 0, 0},    // gone 0.35 s after the hold
        {3.5, std::nullopt, 0, 0},     // the blank shot shows nothing
        {5.3, "Third", 0.05, 0},       // the next real title is still found
        {8.0, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const MotionOverlayFrame frame = overlay(plan, c.t);
        EXPECT_EQ(frame.title, c.title);
        EXPECT_NEAR(frame.titleAge, c.age, 1e-9);
        EXPECT_NEAR(frame.titleLeaving, c.leaving, 1e-9);
        EXPECT_FALSE(frame.card);
        EXPECT_EQ(frame.fade, 0);
    }
    EXPECT_TRUE(overlay(plan, 0.5).isEmpty());
}

TEST(MotionOverlay, TheEarlierCaptionWinsWhereTwoOverlap) {
    MotionPlan plan = captionedPlan();
    plan.shots[1].title = "Second";
    plan.pace = MotionPace::quick;
    plan.beat = 0.5;  // moves of 0.5 s: the windows overlap by 0.1 s
    // Shot 0 holds 1.0 → 2.0 s, shot 1 starts at 2.5 s; its window opens at 2.25 s.
    EXPECT_EQ(overlay(plan, 2.3).title, "First");
    EXPECT_EQ(overlay(plan, 2.36).title, "Second");
}

TEST(MotionOverlay, EndingFades) {
    MotionPlan plan = MotionPlan::standard();  // ending starts at 9.1 s, film ends at 10.1 s
    struct Case {
        MotionEnding ending;
        double t;
        double fade;
    };
    const Case cases[] = {
        {MotionEnding::fall, 10.0, 0},    // never darkens
        {MotionEnding::zoomOut, 9.5, 0},  // 0.4 s into the ending
        {MotionEnding::zoomOut, 9.825, 0.5}, {MotionEnding::zoomOut, 10.1, 1},
        {MotionEnding::fade, 9.1, 0},        {MotionEnding::fade, 9.35, 0.125},  // (¼)^1.5
        {MotionEnding::fade, 10.1, 1},  // black exactly at the end
        {MotionEnding::fade, 12.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.ending) << " at " << c.t);
        plan.ending = c.ending;
        EXPECT_NEAR(overlay(plan, c.t).fade, c.fade, 1e-9);
    }
}

TEST(MotionOverlay, IntroAndOutroCards) {
    MotionPlan plan = MotionPlan::standard();
    plan.intro.isOn = plan.outro.isOn = true;
    plan.intro.title = "Hello";
    plan.outro.subtitle = "kestrel.example";
    plan.ending = MotionEnding::fade;
    const double T = plan.totalDuration();  // 2.4 + 10.1 + 2.4
    ASSERT_NEAR(T, 14.9, 1e-9);

    const auto intro = overlay(plan, 0).card;
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->card, plan.intro);
    EXPECT_FALSE(intro->isEnd);
    EXPECT_EQ(intro->leaving, 0);
    // It leaves over its last 0.45 s.
    EXPECT_NEAR(overlay(plan, 2.4 - 0.45).card->leaving, 0, 1e-9);
    EXPECT_NEAR(overlay(plan, 2.4 - 0.225).card->leaving, 0.5, 1e-9);
    EXPECT_FALSE(overlay(plan, 2.4).card);

    EXPECT_FALSE(overlay(plan, T - 2.4 - 0.01).card);
    const auto outro = overlay(plan, T - 2.4).card;
    ASSERT_TRUE(outro);
    EXPECT_TRUE(outro->isEnd);
    EXPECT_NEAR(outro->age, 0, 1e-9);
    const MotionOverlayFrame last = overlay(plan, T);
    EXPECT_NEAR(last.card->age, 2.4, 1e-9);
    EXPECT_EQ(last.card->leaving, 0);  // the outro never leaves
    EXPECT_EQ(last.fade, 1);           // the fade stays black under it

    // A short intro leaves over half its length.
    plan.intro.duration = 0.5;  // lasts 0.8 s
    EXPECT_NEAR(overlay(plan, 0.6).card->leaving, 0.5, 1e-9);
}

}  // namespace
}  // namespace motion
