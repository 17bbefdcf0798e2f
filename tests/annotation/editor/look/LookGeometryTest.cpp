#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/AnnotationShadowStyle.h"
#include "annotation/editor/look/ScreenshotFrameGeometry.h"

namespace annotation {
namespace {

using Look = AnnotationBackgroundSettings;

Look solidLook() {
    Look look;
    look.style = AnnotationBackgroundStyle::solid({"white", "White", 1, 1, 1, 1});
    return look;
}

void expectRadii(const ui::PerCornerRadii& actual, const ui::PerCornerRadii& expected) {
    EXPECT_NEAR(actual.topLeft, expected.topLeft, 1e-9);
    EXPECT_NEAR(actual.topRight, expected.topRight, 1e-9);
    EXPECT_NEAR(actual.bottomLeft, expected.bottomLeft, 1e-9);
    EXPECT_NEAR(actual.bottomRight, expected.bottomRight, 1e-9);
}

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(AnnotationBackgroundMetrics, LayoutTable) {
    struct Case {
        const char* name;
        std::function<Look()> look;
        QSizeF image;
        QSizeF canvas;
        QRectF card;
        QRectF imageRect;
        double padding;
    };
    const Case cases[] = {
        {"default look is bare",
         [] { return Look{}; },
         {1000, 600},
         {1000, 600},
         {0, 0, 1000, 600},
         {0, 0, 1000, 600},
         0},
        {"border only",
         [] {
             Look l;
             l.border.isEnabled = true;
             return l;
         },
         {1000, 500},
         {1012, 512},
         {0, 0, 1012, 512},
         {6, 6, 1000, 500},
         0},
        {"solid with window, centred",
         [] {
             Look l = solidLook();
             l.windowFrame = AnnotationWindowFrame::window;
             return l;
         },
         {1000, 600},
         {1096, 722},
         {48, 48, 1000, 626},
         {48, 74, 1000, 600},
         48},
        {"solid with window, square canvas",
         [] {
             Look l = solidLook();
             l.windowFrame = AnnotationWindowFrame::window;
             l.aspectRatio = AnnotationBackgroundAspectRatio::square;
             return l;
         },
         {1000, 600},
         {1096, 1096},
         {48, 235, 1000, 626},
         {48, 261, 1000, 600},
         48},
        {"solid at top leading loses two paddings",
         [] {
             Look l = solidLook();
             l.alignment = AnnotationBackgroundAlignment::topLeading;
             return l;
         },
         {1000, 600},
         {1048, 648},
         {0, 0, 1000, 600},
         {0, 0, 1000, 600},
         48},
        {"border without backdrop ignores padding, aspect and alignment",
         [] {
             Look l;
             l.border.isEnabled = true;
             l.padding = 0.3;
             l.aspectRatio = AnnotationBackgroundAspectRatio::square;
             l.alignment = AnnotationBackgroundAlignment::bottom;
             return l;
         },
         {1000, 500},
         {1012, 512},
         {0, 0, 1012, 512},
         {6, 6, 1000, 500},
         0},
        {"tilted card keeps 18 % around it",
         [] {
             Look l;
             l.camera.tiltXDegrees = 12;
             l.padding = 0.05;
             l.alignment = AnnotationBackgroundAlignment::topLeading;
             return l;
         },
         {1000, 600},
         {1216, 816},
         {108, 108, 1000, 600},
         {108, 108, 1000, 600},
         108},
        {"laptop",
         [] {
             Look l = solidLook();
             l.windowFrame = AnnotationWindowFrame::macBook;
             return l;
         },
         {1000, 600},
         {1250, 784},
         {48, 48, 1154, 688},
         {125, 78, 1000, 600},
         48},
        {"empty picture",
         [] { return solidLook(); },
         {0, 100},
         {0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         0},
        {"width not a number",
         [] { return solidLook(); },
         {std::numeric_limits<double>::quiet_NaN(), 100},
         {0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = c.look().metrics(c.image);
        EXPECT_NEAR(m.canvasSize.width(), c.canvas.width(), 1e-9);
        EXPECT_NEAR(m.canvasSize.height(), c.canvas.height(), 1e-9);
        expectRect(m.cardRect, c.card);
        expectRect(m.imageRect, c.imageRect);
        EXPECT_NEAR(m.padding, c.padding, 1e-9);
    }
}

TEST(AnnotationBackgroundMetrics, TitleBarHeights) {
    struct Case {
        AnnotationWindowFrame frame;
        QSizeF image;
        double bar;
    };
    const Case cases[] = {{AnnotationWindowFrame::window, {1019, 600}, 26},
                          {AnnotationWindowFrame::window, {1020, 600}, 27},
                          {AnnotationWindowFrame::window, {500, 600}, 24},
                          {AnnotationWindowFrame::browser, {500, 600}, 30},
                          {AnnotationWindowFrame::browser, {1000, 600}, 34},
                          {AnnotationWindowFrame::browser, {5120, 1440}, 174},
                          // A long strip has the bar of the widest screen of its height.
                          {AnnotationWindowFrame::browser, {3000, 500}, 60},
                          {AnnotationWindowFrame::window, {3000, 500}, 46},
                          {AnnotationWindowFrame::browser, {30000, 200}, 30},
                          {AnnotationWindowFrame::window, {30000, 200}, 24}};
    for (const Case& c : cases) {
        EXPECT_EQ(AnnotationFrameChromeInsets::of(c.frame, c.image).top, c.bar)
            << c.image.width() << "x" << c.image.height();
    }
}

TEST(AnnotationBackgroundMetrics, DisplayLayoutScalesIntoTheFrame) {
    Look look = solidLook();
    look.windowFrame = AnnotationWindowFrame::window;
    const auto metrics = look.metrics({1000, 600});
    const AnnotationBackgroundDisplayLayout layout({10, 20, 548, 361}, metrics);
    EXPECT_DOUBLE_EQ(layout.scale, 0.5);
    expectRect(layout.cardFrame, {34, 44, 500, 313});
    const AnnotationBackgroundDisplayLayout empty({10, 20, 548, 361}, {});
    EXPECT_EQ(empty.scale, 1);
    EXPECT_EQ(empty.cardFrame, QRectF(0, 0, 0, 0));
}

TEST(AnnotationScreenshotFrameGeometry, CornersBorderAndBar) {
    const QRectF image(48, 48, 1000, 600);
    Look look = solidLook();
    AnnotationScreenshotFrameGeometry centred(look, false, image, image);
    expectRadii(centred.imageCornerRadii, {10.8, 10.8, 10.8, 10.8});
    EXPECT_EQ(centred.cardCornerRadii, centred.imageCornerRadii);
    EXPECT_FALSE(centred.hasChrome());
    EXPECT_EQ(centred.shadowCastingRect(), image);

    look.alignment = AnnotationBackgroundAlignment::topLeading;
    AnnotationScreenshotFrameGeometry corner(look, false, image, image);
    expectRadii(corner.imageCornerRadii, {0, 0, 0, 10.8});

    Look bare;
    AnnotationScreenshotFrameGeometry plain(bare, true, image, image);
    EXPECT_EQ(plain.imageCornerRadii, (ui::PerCornerRadii{}));
    EXPECT_FALSE(plain.hasChrome());

    Look window = solidLook();
    window.windowFrame = AnnotationWindowFrame::window;
    const QRectF card(48, 48, 1000, 640);
    const QRectF imageBelowBar(48, 88, 1000, 600);
    AnnotationScreenshotFrameGeometry down(window, false, imageBelowBar, card);
    expectRect(down.barRect, {48, 48, 1000, 40});
    EXPECT_EQ(down.imageCornerRadii.topLeft, 0);
    EXPECT_NEAR(down.cardCornerRadii.topLeft, 10.8, 1e-9);
    AnnotationScreenshotFrameGeometry up(window, true, QRectF(48, 48, 1000, 600), card);
    expectRect(up.barRect, {48, 648, 1000, 40});

    AnnotationScreenshotFrameGeometry halfBar(window, false, QRectF(0, 0.5, 100, 100),
                                              QRectF(0, 0, 100, 100.5));
    EXPECT_TRUE(halfBar.barRect.isNull());

    Look bordered = solidLook();
    bordered.border.isEnabled = true;
    bordered.cornerRadius = 0.1;
    AnnotationScreenshotFrameGeometry ring(bordered, false, QRectF(12, 12, 100, 100),
                                           QRectF(0, 0, 124, 124));
    EXPECT_EQ(ring.borderWidth, 12);
    EXPECT_NEAR(ring.cardCornerRadii.bottomRight, 22, 1e-9);
    EXPECT_TRUE(ring.hasChrome());

    Look negative = solidLook();
    negative.cornerRadius = -0.2;
    AnnotationScreenshotFrameGeometry square(negative, false, image, image);
    EXPECT_EQ(square.imageCornerRadii, (ui::PerCornerRadii{}));
}

TEST(AnnotationScreenshotFrameGeometry, LaptopRadiiAndPaths) {
    Look look = solidLook();
    look.windowFrame = AnnotationWindowFrame::macBook;
    const auto m = look.metrics({1000, 600});
    AnnotationScreenshotFrameGeometry down(look, false, m.imageRect, m.cardRect);
    EXPECT_NEAR(down.imageCornerRadii.topLeft, 8, 1e-9);
    EXPECT_EQ(down.imageCornerRadii.bottomLeft, 0);
    EXPECT_NEAR(down.cardCornerRadii.topRight, 30, 1e-9);
    EXPECT_NEAR(down.cardCornerRadii.bottomRight, 16.8, 1e-9);
    EXPECT_TRUE(down.barRect.isNull());
    EXPECT_TRUE(down.hasChrome());
    const QRectF bounds = down.cardPath().boundingRect();
    EXPECT_NEAR(bounds.bottom(), m.cardRect.bottom(), 0.01);
    EXPECT_NEAR(bounds.top(), m.cardRect.top(), 0.01);
    // The flipped card mirrors the same silhouette inside the card.
    AnnotationScreenshotFrameGeometry up(look, true, m.imageRect, m.cardRect);
    EXPECT_NEAR(up.cardPath().boundingRect().top(), m.cardRect.top(), 0.01);
    EXPECT_NEAR(down.outsetCardPath().boundingRect().left(), m.cardRect.left() - 1, 0.05);
}

TEST(AnnotationScreenshotFrameGeometry, OutsetKeepsSquareCornersSquare) {
    Look look = solidLook();
    look.alignment = AnnotationBackgroundAlignment::top;  // top corners square
    AnnotationScreenshotFrameGeometry geometry(look, false, QRectF(0, 0, 100, 60),
                                               QRectF(0, 0, 100, 60));
    const QPainterPath outset = geometry.outsetCardPath();
    EXPECT_TRUE(outset.contains(QPointF(-0.95, -0.95)));   // square top-left, one unit out
    EXPECT_FALSE(outset.contains(QPointF(-0.95, 60.95)));  // rounded bottom-left
}

TEST(AnnotationShadowStyle, ParametersOfEachStyle) {
    struct Case {
        AnnotationShadowStyle style;
        double strength;
        double size;
        AnnotationShadowParameters expected;
    };
    const Case cases[] = {
        {AnnotationShadowStyle::soft, 0.5, 1000, {25.5, 85, 0.35}},
        {AnnotationShadowStyle::long_, 0.5, 1000, {91.8, 102, 0.2975}},
        {AnnotationShadowStyle::glow, 0.5, 1000, {0, 136, 0.245}},
        {AnnotationShadowStyle::crisp, 0.5, 1000, {13.6, 68, 0.385}},
        {AnnotationShadowStyle::crisp, 1, 400, {10.88, 54.4, 0.385}},
        {AnnotationShadowStyle::soft, 2, 1000, {51, 170, 0.35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        const auto p = shadowParameters(c.style, c.strength, c.size);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->offsetY, c.expected.offsetY, 1e-9);
        EXPECT_NEAR(p->radius, c.expected.radius, 1e-9);
        EXPECT_NEAR(p->opacity, c.expected.opacity, 1e-9);
    }
    EXPECT_FALSE(shadowParameters(AnnotationShadowStyle::soft, 0, 100));
    EXPECT_FALSE(shadowParameters(AnnotationShadowStyle::soft, -1, 100));
    EXPECT_FALSE(shadowParameters(AnnotationShadowStyle::soft, 0.5, 0));
    EXPECT_FALSE(shadowParameters(AnnotationShadowStyle::soft, std::nan(""), 100));
}

TEST(AnnotationShadowStyle, GroundShadowOfATiltedCard) {
    Look look;
    look.shadow = 0.5;
    look.camera.fieldOfViewDegrees = 50;
    EXPECT_FALSE(tiltedCardShadowParameters(look, 1000));
    look.camera.tiltYDegrees = 20;
    const auto p = tiltedCardShadowParameters(look, 1000);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->radius, 147.5, 1e-9);
    EXPECT_NEAR(p->offsetY, 63.25, 1e-9);
    EXPECT_NEAR(p->opacity, 0.315, 1e-9);
}

}  // namespace
}  // namespace annotation
