#include "notch/NotchShellStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>

#include "foundation/Clock.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchState.h"
#include "notch/view/NotchHostingView.h"
#include "notch/view/NotchShellView.h"
#include "support/QtTestApplication.h"

namespace notch {
namespace {

namespace style = shell_style;

const NotchGeometry kPlainGeometry{.screenFrame = QRectF(0, 0, 1440, 900)};
const NotchGeometry kHousingGeometry{.screenFrame = QRectF(0, 0, 1512, 982), .notch = QSizeF(200, 32),
                             .menuBarHeight = 32};

TEST(NotchShellStyleTest, SizesAndTheCollapseIntoTheHousing) {
    const NotchSurface::Expansion none;
    EXPECT_EQ(NotchSurface::home().contentSize(kPlainGeometry, none), QSizeF(760, 218));
    EXPECT_EQ(NotchSurface::recording().contentSize(kPlainGeometry, none), QSizeF(236, 30));
    EXPECT_EQ(NotchSurface::recording().cornerRadii(kPlainGeometry, none), (NotchSurface::CornerRadii{6, 12}));

    // Without a housing the container shrinks to 140 by 12.
    EXPECT_EQ(style::collapseScale({760, 218}, kPlainGeometry, false, false), QPointF(140.0 / 760, 12.0 / 218));
    EXPECT_EQ(style::collapseScale({236, 30}, kHousingGeometry, false, false), QPointF(200.0 / 236, 1));
    EXPECT_EQ(style::collapseScale({0.5, 0}, kPlainGeometry, false, false), QPointF(1, 1));
    EXPECT_EQ(style::collapseScale({760, 218}, kPlainGeometry, true, false), QPointF(1, 1));
    EXPECT_EQ(style::collapseScale({760, 218}, kPlainGeometry, false, true), QPointF(1, 1));
}

TEST(NotchShellStyleTest, HiddenOpacityPosesAndShadows) {
    struct Case {
        NotchSurface surface;
        const NotchGeometry* geometry;
        bool reduceMotion;
        double opacity;
    };
    for (const Case& c : {Case{NotchSurface::recording(), &kHousingGeometry, false, 1},
                          Case{NotchSurface::recording(), &kHousingGeometry, true, 0},
                          Case{NotchSurface::recording(), &kPlainGeometry, false, 0},
                          Case{NotchSurface::home(), &kHousingGeometry, false, 0}}) {
        EXPECT_EQ(style::containerOpacity(c.surface, *c.geometry, false, c.reduceMotion), c.opacity)
            << c.surface.id() << " reduce motion " << c.reduceMotion;
        EXPECT_EQ(style::containerOpacity(c.surface, *c.geometry, true, c.reduceMotion), 1);
    }
    EXPECT_EQ(style::contentPose(false, false), (style::Pose{0, 6, 0.97, -6}));
    EXPECT_EQ(style::contentPose(false, true), (style::Pose{0, 0, 1, 0}));
    EXPECT_EQ(style::shadows(true, true)[1], (style::Shadow{0.38, 28, 14}));
    EXPECT_EQ(style::shadows(false, false)[1].alpha, 0);
}

TEST(NotchShellStyleTest, TheExpandedPillTurnsGreyBelowTheHousing) {
    const auto stops = style::background(NotchSurface::recording(), kHousingGeometry,
                                         {.recordingPill = true}, 86);
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_DOUBLE_EQ(stops[1].position, 32.0 / 86);
    EXPECT_DOUBLE_EQ(stops[2].position, 72.0 / 86);
    EXPECT_EQ(stops[0].color, QColor(0, 0, 0));
    // A content height of a point or less divides by 1.
    const auto flat = style::background(NotchSurface::recording(), kPlainGeometry, {.recordingPill = true}, 0);
    EXPECT_DOUBLE_EQ(flat[1].position, 0.9);
    EXPECT_EQ(style::background(NotchSurface::home(), kPlainGeometry, {}, 218).size(), 2u);
}

TEST(NotchShellViewTest, NothingShownDrawsNothingAndTheContainerDropsInOnTheClock) {
    testing_support::ensureApplication();
    foundation::FakeClock clock;
    NotchState state;
    NotchHostingView hosting(state);
    hosting.resize(900, 300);
    auto* shell = new NotchShellView(state, {.scheduler = &clock}, clock);
    hosting.setRootView(shell);
    hosting.show();
    QApplication::processEvents();
    EXPECT_TRUE(shell->outlinePath().isEmpty());
    EXPECT_TRUE(state.interactiveRects().empty());

    state.setGeometry(kPlainGeometry);
    state.setSurface(NotchSurface::recording());
    state.setPresented(true);
    EXPECT_TRUE(shell->isAnimating());
    EXPECT_EQ(shell->containerScale(), QPointF(140.0 / 236, 12.0 / 30));
    for (int i = 0; i < 300 && shell->isAnimating(); ++i) {
        clock.advance(1.0 / 60);
        shell->tick();
    }
    EXPECT_FALSE(shell->isAnimating());
    EXPECT_EQ(shell->containerScale(), QPointF(1, 1));
    EXPECT_EQ(shell->outlinePath().boundingRect().size(), QSizeF(236, 30));

    state.setPresented(false);
    for (int i = 0; i < 300 && shell->isAnimating(); ++i) {
        clock.advance(1.0 / 60);
        shell->tick();
    }
    EXPECT_DOUBLE_EQ(shell->containerOpacity(), 0) << "a pill on a screen without a housing fades";
    EXPECT_TRUE(shell->outlinePath().isEmpty());
}

// A shell shown in a hosting view, moving on a fake clock.
struct ShellOnClock {
    explicit ShellOnClock(bool reduceMotion = false, bool translucent = true) {
        hosting.resize(900, 300);
        shell = new NotchShellView(
            state, {.scheduler = &clock, .reduceMotion = [reduceMotion] { return reduceMotion; }},
            clock);
        shell->setTranslucent(translucent);
        hosting.setRootView(shell);
        hosting.show();
    }
    // Steps the motion in frames of 1/60 s for `seconds`.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
            clock.advance(1.0 / 60);
            shell->tick();
        }
    }

    bool application = (testing_support::ensureApplication(), true);  // before any widget
    foundation::FakeClock clock;
    NotchState state;
    NotchHostingView hosting{state};
    NotchShellView* shell = nullptr;
};

TEST(NotchShellViewTest, TheContentEntersAfterTheContainerAndLeavesFaster) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "full motion");
        ShellOnClock scene(reduceMotion);
        NotchShellView* shell = scene.shell;
        scene.state.setGeometry(kPlainGeometry);
        scene.state.setSurface(NotchSurface::home());
        scene.state.setPresented(true);
        EXPECT_DOUBLE_EQ(shell->contentPresence(), 0);
        ASSERT_NE(shell->content(), nullptr);
        EXPECT_TRUE(shell->content()->isVisible()) << "it draws through its pose, clicks and all";
        scene.run(0.05);
        if (reduceMotion) EXPECT_GT(shell->contentPresence(), 0) << "a fade with no delay";
        else EXPECT_DOUBLE_EQ(shell->contentPresence(), 0) << "the content waits 0.07 s";
        scene.run(1.5);
        EXPECT_FALSE(shell->isAnimating());
        EXPECT_DOUBLE_EQ(shell->contentPresence(), 1);
        // Rendered at rest, straight (the pose is off).
        EXPECT_FALSE(shell->content()->graphicsEffect()->isEnabled());

        scene.state.setPresented(false);
        EXPECT_TRUE(shell->content()->isVisible()) << "it fades out rather than vanishing";
        scene.run(reduceMotion ? 0.16 : 0.12);
        EXPECT_DOUBLE_EQ(shell->contentPresence(), 0);
    }
}

TEST(NotchShellViewTest, TheSheetShadowIsSoftAtTheFlaredTopCorners) {
    ShellOnClock scene;
    NotchShellView* shell = scene.shell;
    NotchHostingView& hosting = scene.hosting;
    scene.state.setGeometry(kPlainGeometry);
    scene.state.setSurface(NotchSurface::home());
    scene.state.setPresented(true);
    scene.run(2);
    ASSERT_FALSE(shell->isAnimating());
    QImage image(hosting.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        hosting.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QRectF sheet = shell->containerRect();  // 760 x 218, centred
    const auto alphaAt = [&](double x, double y) {
        return image.pixelColor(int(x), int(y)).alphaF();
    };
    // Just outside the flares, along the top edge: only the faint edge of the body's shadow.
    for (const double x : {sheet.left() - 3, sheet.right() + 2}) {
        for (const double y : {1.0, 4.0, 8.0}) {
            EXPECT_LT(alphaAt(x, y), 0.1) << "a dark lump beside a top corner at " << x << "," << y;
        }
    }
    // Under the sheet the shadow shows.
    EXPECT_GT(alphaAt(sheet.center().x(), sheet.bottom() + 8), 0.15);
    // And it fades smoothly away from the sheet.
    EXPECT_GT(alphaAt(sheet.center().x(), sheet.bottom() + 8),
              alphaAt(sheet.center().x(), sheet.bottom() + 30));
}

TEST(NotchShellViewTest, WithReduceMotionAHiddenPillIsTransparentEvenOverAHousing) {
    testing_support::ensureApplication();
    foundation::FakeClock clock;
    NotchState state;
    NotchHostingView hosting(state);
    hosting.resize(900, 300);
    auto* shell = new NotchShellView(state, {.scheduler = &clock, .reduceMotion = [] { return true; }},
                                     clock);
    hosting.setRootView(shell);
    state.setGeometry(kHousingGeometry);
    state.setSurface(NotchSurface::recording());
    state.setPresented(true);
    EXPECT_EQ(shell->containerScale(), QPointF(1, 1)) << "no collapse scale with reduce motion";
    clock.advance(0.2);
    shell->tick();
    EXPECT_DOUBLE_EQ(shell->containerOpacity(), 1);
    state.setPresented(false);
    clock.advance(0.2);
    shell->tick();
    EXPECT_DOUBLE_EQ(shell->containerOpacity(), 0);
}

}  // namespace
}  // namespace notch

namespace notch {
namespace {

TEST(NotchShellViewTest, WithoutACompositorTheOutlineComesAndGoesAtOnce) {
    testing_support::ensureApplication();
    foundation::FakeClock clock;
    NotchState state;
    NotchHostingView hosting(state);
    hosting.resize(900, 300);
    auto* shell = new NotchShellView(state, {.scheduler = &clock}, clock);
    shell->setTranslucent(false);
    hosting.setRootView(shell);
    state.setGeometry(kPlainGeometry);
    state.setSurface(NotchSurface::home());
    state.setPresented(true);
    EXPECT_FALSE(shell->isAnimating());
    EXPECT_EQ(shell->outlinePath().boundingRect().size(), QSizeF(760, 218));
    state.setPresented(false);
    EXPECT_TRUE(shell->outlinePath().isEmpty());
}

}  // namespace
}  // namespace notch

namespace notch {
namespace {

struct MotionCase {
    const char* name;
    bool reduceMotion;
    bool translucent;
};
constexpr MotionCase kMotionCases[] = {
    {"full motion", false, true},
    {"reduce motion", true, true},
    {"no compositor", false, false},
};

// Keeps a picture of the hosting view when KC_SHOTS names a folder.
void keepShot(NotchHostingView& hosting, const std::string& name) {
    const char* folder = std::getenv("KC_SHOTS");
    if (!folder) return;
    QImage image(hosting.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 110, 140));
    {
        QPainter painter(&image);
        hosting.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    image.save(QString::fromStdString((std::filesystem::path(folder) / (name + ".png")).string()));
}

// The pill's container grows to the expanded size and back on the clock, also without a
// compositor (the outline morphs); with reduce motion too, over a short ease.
TEST(NotchShellViewTest, ThePillsContainerGrowsWithTheDrawerAndShrinksBack) {
    const QSizeF compact = NotchSurface::recording().contentSize(kPlainGeometry, NotchSurface::Expansion{});
    const QSizeF expanded = NotchSurface::recording().contentSize(kPlainGeometry, {.recordingPill = true});
    ASSERT_GT(expanded.height(), compact.height());
    for (const MotionCase& c : kMotionCases) {
        SCOPED_TRACE(c.name);
        ShellOnClock scene(c.reduceMotion, c.translucent);
        scene.state.setGeometry(kPlainGeometry);
        scene.state.setSurface(NotchSurface::recording());
        scene.state.setPresented(true);
        scene.run(2);
        ASSERT_EQ(scene.shell->containerRect().size(), compact);

        scene.state.setRecordingPillExpanded(true);
        EXPECT_EQ(scene.shell->containerRect().size(), compact) << "it starts where it was";
        EXPECT_TRUE(scene.shell->isAnimating());
        scene.run(0.05);
        const QSizeF moving = scene.shell->containerRect().size();
        EXPECT_GT(moving.width(), compact.width());
        EXPECT_LT(moving.width(), expanded.width());
        EXPECT_GT(moving.height(), compact.height());
        EXPECT_LT(moving.height(), expanded.height());
        EXPECT_EQ(scene.shell->outlinePath().boundingRect().size(), moving) << "the outline follows";
        if (!c.reduceMotion && c.translucent) keepShot(scene.hosting, "pill-growing");
        scene.run(2);
        EXPECT_FALSE(scene.shell->isAnimating());
        EXPECT_EQ(scene.shell->containerRect().size(), expanded);

        scene.state.setRecordingPillExpanded(false);
        scene.run(0.05);
        EXPECT_GT(scene.shell->containerRect().width(), compact.width());
        scene.run(2);
        EXPECT_EQ(scene.shell->containerRect().size(), compact);

        // Hidden, a change of size is taken at once.
        scene.state.setPresented(false);
        scene.run(2);
        scene.state.setRecordingPillExpanded(true);
        EXPECT_FALSE(scene.shell->isAnimating());
        EXPECT_EQ(scene.shell->containerRect().size(), expanded);
    }
}

// One sheet replacing another fades out under the new one, which fades in (opacity only) while
// the container takes the new size; without a compositor the contents switch at once.
// With reduce motion the panel eases out as it drops in and eases in as it lifts out: half way
// through either it is further along than halfway in, and not yet halfway out.
TEST(NotchShellViewTest, WithReduceMotionThePanelEasesOutInAndEasesInOut) {
    ShellOnClock scene(true);
    scene.state.setGeometry(kPlainGeometry);
    scene.state.setSurface(NotchSurface::home());
    scene.state.setPresented(true);
    scene.clock.advance(shell_style::kReducedDropIn / 2);
    scene.shell->tick();
    EXPECT_GT(scene.shell->presence(), 0.6) << "eased in and out, or in";
    scene.run(1);
    ASSERT_DOUBLE_EQ(scene.shell->presence(), 1);
    scene.state.setPresented(false);
    scene.clock.advance(shell_style::kReducedLiftOut / 2);
    scene.shell->tick();
    EXPECT_GT(scene.shell->presence(), 0.6) << "eased in and out, or out";
}

// Whatever replaces the content shown fades in over it as it fades out: a notice over the
// sheet it replaces as much as one sheet over another.
TEST(NotchShellViewTest, ANoticeFadesInOverTheSheetItReplaces) {
    ShellOnClock scene;
    scene.state.setGeometry(kPlainGeometry);
    scene.state.setSurface(NotchSurface::home());
    scene.state.setPresented(true);
    scene.run(2);
    QWidget* home = scene.shell->content();
    ASSERT_NE(home, nullptr);
    NotchNotice notice;
    notice.symbol = "checkmark";
    notice.title = "Saved";
    scene.state.setSurface(NotchSurface::notice(notice));
    EXPECT_EQ(scene.shell->leavingContent(), home);
    EXPECT_DOUBLE_EQ(scene.shell->contentPresence(), 0);
    scene.run(0.05);
    EXPECT_GT(scene.shell->contentPresence(), 0);
    EXPECT_LT(scene.shell->contentPresence(), 1);
    scene.run(2);
    EXPECT_EQ(scene.shell->leavingContent(), nullptr);
    EXPECT_DOUBLE_EQ(scene.shell->contentPresence(), 1);
}

TEST(NotchShellViewTest, OneSheetCrossFadesIntoTheNext) {
    const QSizeF home = NotchSurface::home().contentSize(kPlainGeometry, NotchSurface::Expansion{});
    const QSizeF settings = NotchSurface::settings().contentSize(kPlainGeometry, NotchSurface::Expansion{});
    for (const MotionCase& c : kMotionCases) {
        SCOPED_TRACE(c.name);
        ShellOnClock scene(c.reduceMotion, c.translucent);
        NotchShellView* shell = scene.shell;
        scene.state.setGeometry(kPlainGeometry);
        scene.state.setSurface(NotchSurface::home());
        scene.state.setPresented(true);
        scene.run(2);
        QWidget* homeContent = shell->content();
        ASSERT_NE(homeContent, nullptr);

        scene.state.setSurface(NotchSurface::settings());
        QWidget* settingsContent = shell->content();
        ASSERT_NE(settingsContent, homeContent);
        if (!c.translucent) {
            EXPECT_EQ(shell->leavingContent(), nullptr);
            EXPECT_DOUBLE_EQ(shell->contentPresence(), 1);
            scene.run(2);
            EXPECT_EQ(shell->containerRect().size(), settings) << "the outline still morphs";
            continue;
        }
        EXPECT_EQ(shell->leavingContent(), homeContent);
        EXPECT_DOUBLE_EQ(shell->contentPresence(), 0);
        EXPECT_TRUE(homeContent->testAttribute(Qt::WA_TransparentForMouseEvents))
            << "the leaving sheet takes no clicks";
        scene.run(0.05);
        EXPECT_GT(shell->contentPresence(), 0);
        EXPECT_LT(shell->contentPresence(), 1);
        EXPECT_EQ(shell->leavingContent(), homeContent) << "still fading out";
        if (home != settings) { EXPECT_NE(shell->containerRect().size(), settings); }
        if (!c.reduceMotion) keepShot(scene.hosting, "sheet-crossfade");
        // Only the new sheet reports where it takes clicks.
        for (const QRectF& rect : scene.state.interactiveRects())
            EXPECT_TRUE(QRectF(shell->containerRect()).adjusted(-1, -1, 1, 1).contains(rect));
        scene.run(2);
        EXPECT_FALSE(shell->isAnimating());
        EXPECT_EQ(shell->leavingContent(), nullptr);
        EXPECT_DOUBLE_EQ(shell->contentPresence(), 1);
        EXPECT_EQ(shell->containerRect().size(), settings);
        EXPECT_FALSE(shell->content()->graphicsEffect()->isEnabled()) << "at rest it draws straight";
        if (!c.reduceMotion) keepShot(scene.hosting, "sheet-after-switch");
    }
}

}  // namespace
}  // namespace notch
