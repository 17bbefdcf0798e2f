#include "capture/view/CaptureOverlayCanvas.h"

#include <gtest/gtest.h>

#include <vector>

#include <QGuiApplication>
#include <QPaintEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "capture/view/CaptureOverlayController.h"
#include "capture/view/CaptureOverlayPanel.h"
#include "capture/SelectionGeometry.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreenSource.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"

namespace capture {
namespace {

TEST(OverlayCanvasGeometry, BracketsFollowTheGrownSelection) {
    struct Case {
        const char* name;
        QRectF selection;
        double arm;
        double radius;
    };
    const Case cases[] = {
        // 24 × 24 grows to 30 × 30: arms of 10, not 8.
        {"smallest with brackets", {0, 0, 24, 24}, 10, 5},
        {"large", {0, 0, 900, 500}, 22, 7},
        {"flat", {0, 0, 300, 36}, 14, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto geometry = bracketGeometry(c.selection);
        EXPECT_DOUBLE_EQ(geometry.arm, c.arm);
        EXPECT_DOUBLE_EQ(geometry.radius, c.radius);
        EXPECT_EQ(geometry.frame, c.selection.adjusted(-3, -3, 3, 3));
    }
}

TEST(OverlayCanvasGeometry, ReadoutSitsAboveElseInsideAndKeepsOffTheSidesAndTheBars) {
    const QSizeF bounds(800, 600);
    // The capture bar 14 pt above a selection whose bottom is near the display's.
    const QRectF barAbove(100, 300, 500, 50);
    struct Case {
        const char* name;
        QRectF described;
        std::vector<QRectF> bars;
        QRectF pill;
    };
    const Case cases[] = {
        {"above", {100, 100, 200, 100}, {}, {100, 66, 90, 24}},
        {"touching the top", {100, 0, 200, 100}, {}, {106, 6, 90, 24}},
        {"at the right edge", {760, 300, 40, 40}, {}, {706, 266, 90, 24}},
        {"at the left edge", {0, 300, 40, 40}, {}, {4, 266, 90, 24}},
        {"a bar elsewhere", {100, 100, 200, 100}, {{100, 220, 500, 50}}, {100, 66, 90, 24}},
        {"under the bar above", {150, 364, 300, 200}, {barAbove}, {156, 370, 90, 24}},
        // The pick bar hangs over the top of a window near the top of the display: no room
        // above it or inside its top, so the pill goes under the window.
        {"under the pick bar", {80, 20, 400, 300}, {{60, 0, 600, 70}}, {80, 330, 90, 24}},
        {"every place but below", {150, 364, 300, 40}, {barAbove, {140, 360, 320, 40}},
         {150, 414, 90, 24}},
        {"every place covered", {150, 364, 300, 40}, {{0, 0, 800, 600}}, {150, 330, 90, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readoutFrame(c.described, 90, bounds, c.bars), c.pill);
    }
}

TEST(OverlayCanvasGeometry, LoupeFlipsAwayFromNearEdges) {
    const QSizeF bounds(800, 600);
    EXPECT_EQ(loupeFrame({100, 100}, bounds), QRectF(128, 128, 120, 120));
    EXPECT_EQ(loupeFrame({790, 590}, bounds), QRectF(642, 442, 120, 120));
    EXPECT_EQ(loupeFrame({790, 100}, bounds), QRectF(642, 128, 120, 120));
}

TEST(OverlayCanvasGeometry, ReadoutTexts) {
    OverlayWindow editor{7, "Editor", {}};
    OverlayWindow unnamed{8, "", {}};
    struct Case {
        const char* name;
        Picked picked;
        AspectLock lock;
        const char* text;
    };
    const Case cases[] = {
        {"display", Picked::display(), AspectLock::square, "Full screen  1280 \u00D7 720"},
        {"window", Picked::ofWindow(editor), AspectLock::square, "Editor  1280 \u00D7 720"},
        {"unnamed window", Picked::ofWindow(unnamed), AspectLock::square,
         "1280 \u00D7 720  1:1"},
        {"free area", Picked::area(), AspectLock::free, "1280 \u00D7 720"},
        {"vertical area", Picked::area(), AspectLock::vertical, "1280 \u00D7 720  9:16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readoutText({1280, 720}, c.picked, c.lock), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(hoverReadoutText({10, 20}, ""), QString::fromUtf8("10 \u00D7 20"));
}

// The canvas over a flat grey snapshot: what it shows where.
class CanvasRender : public testing::Test {
protected:
    CanvasRender() {
        testing_support::ensureApplication();
        source.setDisplays({
            platform::Screen{1, "A", {0, 0, 400, 300}, {0, 0, 400, 300}, 1, 0},
            platform::Screen{2, "B", {400, 0, 400, 300}, {400, 0, 400, 300}, 1, 0},
        });
        QImage grey(400, 300, QImage::Format_ARGB32);
        grey.fill(QColor(200, 200, 200));
        source.setPicture(1, grey);
        source.setPicture(2, grey);
        OverlayServices services{source, defaults, clock};
        services.pointerLocation = [] { return QPointF(50, 50); };
        overlay = std::make_unique<CaptureOverlayController>(std::move(services));
        overlay->run(std::nullopt, [](auto) {});
    }
    ~CanvasRender() override { overlay->finish(std::nullopt); }

    QImage render(std::uint32_t displayID) {
        return overlay->panel(displayID)->canvas().grab().toImage();
    }

    platform::FakeScreenSource source;
    platform::Defaults defaults;
    foundation::FakeClock clock;
    std::unique_ptr<CaptureOverlayController> overlay;
};

// Once an area is being chosen the canvas repaints only around what changed; what is on the
// screen after a drag, its release and a move of the selection is what a full paint draws.
TEST_F(CanvasRender, PartialRepaintsLeaveWhatAFullPaintDraws) {
    auto* panel = overlay->panel(1);
    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }));
    QRegion repainted;
    struct Watch final : QObject {
        QRegion* region;
        explicit Watch(QRegion* r) : region(r) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) *region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } watch(&repainted);
    panel->canvas().installEventFilter(&watch);
    const auto settle = [&] {
        clock.advance(1);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    settle();
    overlay->pointerPressed({60, 60}, 1);
    overlay->pointerDragged({120, 90});
    settle();
    overlay->pointerDragged({180, 140});
    overlay->pointerReleased({180, 140});
    settle();
    repainted = QRegion();
    overlay->commitSelection(1, Picked::area(), {150, 120, 100, 80});
    settle();
    EXPECT_FALSE(repainted.isEmpty());
    // The display's bottom edge, past the bar the selection moved and its shadow.
    EXPECT_FALSE(repainted.contains(QRect(0, 292, 400, 8))) << "far from the selection: untouched";

    const QImage onScreen =
        panel->windowHandle()->screen()->grabWindow(panel->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage full = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), full.size());
    int differing = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) differing += onScreen.pixel(x, y) != full.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
    panel->canvas().removeEventFilter(&watch);
}

// The loupe casts a blurred shadow, 4 pt lower: below it the dimmed screen darkens smoothly,
// each pixel nearer the loupe darker than the one further off, and far from it not at all.
TEST_F(CanvasRender, TheLoupesShadowFadesSmoothly) {
    overlay->pointerPressed({60, 60}, 1);
    overlay->pointerDragged({100, 80});
    const QRectF loupe = loupeFrame({100, 80}, {400, 300});
    const QImage here = render(1);
    const int x = static_cast<int>(loupe.center().x());
    const int below = static_cast<int>(loupe.bottom()) + 1;
    const int far = here.pixelColor(x, 295).red();
    EXPECT_LT(here.pixelColor(x, below).red(), far - 10) << "no shadow under the loupe";
    for (int y = below; y < below + 8; ++y) {
        EXPECT_LT(here.pixelColor(x, y).red(), here.pixelColor(x, y + 1).red()) << "a band at " << y;
    }
    EXPECT_NEAR(here.pixelColor(static_cast<int>(loupe.right()) + 40, static_cast<int>(loupe.center().y())).red(),
                far, 1) << "the shadow reaches no further than its blur";
}

TEST_F(CanvasRender, SelectionIsClearAndTheRestIsDimmed) {
    overlay->commitSelection(1, Picked::area(), {100, 100, 150, 100});
    const QImage here = render(1);
    EXPECT_EQ(here.pixelColor(175, 150), QColor(200, 200, 200));  // the snapshot itself
    const int dimmed = qRound(200 * (1 - 0.45));
    EXPECT_NEAR(here.pixelColor(20, 280).red(), dimmed, 2);
    // The border is white on the selection's edge.
    EXPECT_GT(here.pixelColor(175, 100).red(), 230);
    // The other display shows only the dimming: no hole, border or readout.
    const QImage other = render(2);
    for (const QPoint p : {QPoint(175, 150), QPoint(175, 100), QPoint(120, 80)}) {
        EXPECT_NEAR(other.pixelColor(p).red(), dimmed, 2) << p.x() << "," << p.y();
    }
}

// The snapshot is drawn at its display's scale, opaque or not, and pixel for pixel: a red
// square of 100 × 100 points sits where it was on screen, not scaled or shifted.
TEST_F(CanvasRender, SnapshotIsShownWhereItWasAtTheDisplaysScale) {
    struct Case {
        const char* name;
        double scale;
        QColor background;
    };
    const Case cases[] = {
        {"scale 1", 1, QColor(200, 200, 200)},
        {"scale 2", 2, QColor(200, 200, 200)},
        // Translucent pixels take the premultiplied route instead of the opaque one.
        {"scale 2, translucent background", 2, QColor(200, 200, 200, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        overlay->finish(std::nullopt);
        source.setDisplays(
            {platform::Screen{1, "A", {0, 0, 400, 300}, {0, 0, 400, 300}, c.scale, 0}});
        QImage picture(QSize(400, 300) * c.scale, QImage::Format_ARGB32);
        picture.fill(c.background);
        QPainter(&picture).fillRect(QRectF(QPointF(100, 100) * c.scale, QSizeF(100, 100) * c.scale),
                                    Qt::red);
        source.setPicture(1, picture);
        overlay->run(std::nullopt, [](auto) {});
        overlay->commitSelection(1, Picked::area(), {50, 50, 300, 200});

        ASSERT_NE(overlay->snapshot(1), nullptr);
        EXPECT_EQ(overlay->snapshot(1)->image.devicePixelRatio(), 1);
        EXPECT_EQ(overlay->snapshot(1)->image.pixelColor(QPoint(150, 150) * c.scale),
                  QColor(Qt::red));
        const QImage shown = render(1);
        for (const QPoint p : {QPoint(101, 101), QPoint(150, 150), QPoint(198, 198)}) {
            EXPECT_EQ(shown.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
        }
        for (const QPoint p : {QPoint(98, 150), QPoint(202, 150), QPoint(150, 202)}) {
            EXPECT_NE(shown.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
        }
    }
}

// The brackets are blue in the actions step and red in the record setup step, where the
// selection's border turns red too; both colours follow the application's appearance.
TEST_F(CanvasRender, MarksTakeTheirColoursFromTheAppearance) {
    struct Case {
        const char* name;
        ui::Appearance appearance;
        bool recordSetup;
        QColor brackets;
        QColor border;
    };
    const Case cases[] = {
        {"light, actions", ui::Appearance::light, false, QColor(0x007AFF), Qt::white},
        {"dark, actions", ui::Appearance::dark, false, QColor(0x0A84FF), Qt::white},
        {"light, record setup", ui::Appearance::light, true, QColor(0xD02B20), QColor(0xD02B20)},
        {"dark, record setup", ui::Appearance::dark, true, QColor(0xFF4D3D), QColor(0xFF4D3D)},
    };
    const ui::Appearance before = ui::appAppearance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::setAppAppearance(c.appearance);
        overlay->finish(std::nullopt);
        overlay->run(std::nullopt, [](auto) {});
        overlay->commitSelection(1, Picked::area(), {100, 100, 150, 100});
        if (c.recordSetup) overlay->perform(CaptureAction::record);
        ASSERT_EQ(overlay->barStep(), c.recordSetup ? BarStep::recordSetup : BarStep::actions);
        const QImage here = render(1);
        EXPECT_EQ(here.pixelColor(112, 97), c.brackets);  // on the top left bracket's arm
        EXPECT_EQ(here.pixelColor(150, 99), c.border);  // on the top edge, clear of bracket and handle
    }
    ui::setAppAppearance(before);
}

TEST_F(CanvasRender, ADisplayWithoutASnapshotStaysBlackUnderTheDimming) {
    overlay->finish(std::nullopt);
    source.failNextGrabWith(platform::CaptureError::grabFailed);
    overlay->run(std::nullopt, [](auto) {});
    EXPECT_EQ(overlay->snapshot(1), nullptr);
    EXPECT_EQ(render(1).pixelColor(300, 250), QColor(0, 0, 0));
    EXPECT_NE(overlay->snapshot(2), nullptr);
}

}  // namespace
}  // namespace capture
