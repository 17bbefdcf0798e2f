#include "studio/render/StudioLookResources.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "studio/render/StudioMotionBackgroundDrawing.h"

namespace {

using namespace studio;
using namespace studio::render;

TEST(StudioLookResourcesTest, WallpaperDecodeSizeAndBlurRadius) {
    struct Case {
        const char* name;
        QSize stored;
        int orientation;
        int expected;
    } cases[] = {
        {"large picture decodes at cover size", {6000, 4000}, 1, 1920},
        {"small picture at its own size", {1000, 500}, 1, 1000},
        {"rotated picture swaps its sides", {4000, 3000}, 6, 2560},
        {"unknown size decodes whole", {0, 0}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wallpaperDecodeMaxPixelSize(c.stored, c.orientation, {1920, 1080}), c.expected);
    }
    EXPECT_NEAR(backdropBlurRadius({1920, 1080}, 1), 37.8, 1e-9);
    EXPECT_NEAR(backdropBlurRadius({1920, 1080}, 0.005), 0.189, 1e-9);
    EXPECT_EQ(backdropBlurRadius({1920, 1080}, std::nan("")), 0);
}

TEST(StudioLookResourcesTest, AWallpaperOnA4KCanvasKeepsItsFinestDetail) {
    QTemporaryDir dir;
    // Stripes one pixel wide: any scaling on the way smears them into grey.
    QImage stripes(3840, 2160, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        const QRgb colour = x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < stripes.height(); ++y) stripes.setPixel(x, y, colour);
    }
    const QString file = dir.filePath("stripes.png");
    ASSERT_TRUE(stripes.save(file, "PNG"));
    RecordingStudioStyle style;
    style.background = AnnotationCustomWallpaper{file.toStdString()};
    style.backgroundBlur = 0;
    const QImage backdrop =
        renderBackdrop(RecordingStudioLayout{}, style, CardShadowInBackdrop::left_out, QSize(3840, 2160));
    for (const int x : {1000, 1001, 3000, 3001}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(qGray(backdrop.pixel(x, 1080)), x % 2 ? 255 : 0);
    }
}

TEST(StudioLookResourcesTest, RoundedRectRadiusRules) {
    EXPECT_EQ(roundedRectPath({0, 0, 100, 50}, 0.4).elementCount(), 5);  // a plain rectangle
    EXPECT_EQ(roundedRectPath({0, 0, 100, 0.8}, 10).elementCount(), 5);
    const QPainterPath held = roundedRectPath({0, 0, 100, 50}, 80);  // held to 25: the sides are round
    EXPECT_TRUE(held.contains(QPointF(50, 1)));
    EXPECT_FALSE(held.contains(QPointF(1, 1)));
    EXPECT_FALSE(held.contains(QPointF(3, 25) - QPointF(3, 0)));
}

TEST(StudioLookResourcesTest, CardShadowNeedsStrengthAndABackdrop) {
    RecordingStudioStyle style;
    style.background = StoredColor{"", "", 0.2, 0.4, 0.8, 1};
    style.shadow = 0.01;
    EXPECT_EQ(cardShadowStrength(style), 0);
    style.shadow = 0.011;
    EXPECT_EQ(cardShadowStrength(style), 0.011);
    style.background = AnnotationBackgroundStyle{};
    EXPECT_EQ(cardShadowStrength(style), 0);
}

TEST(StudioLookResourcesTest, LookCacheKeepsTheFourMostRecent) {
    LookResourceCache cache;
    std::vector<StudioLookMoment> looks;
    for (int i = 0; i < 6; ++i) {
        RecordingStudioStyle style;
        style.padding = 0.01 * i;
        looks.push_back(StudioLookMoment::still(style));
    }
    for (int i = 0; i < 4; ++i) cache.insert(looks[i], {});
    ASSERT_NE(cache.find(looks[0]), nullptr);  // now the most recent
    cache.insert(looks[4], {});
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.find(looks[1]), nullptr);  // the least recently used went
    EXPECT_NE(cache.find(looks[0]), nullptr);
    EXPECT_NE(cache.find(looks[4]), nullptr);
}

TEST(StudioLookResourcesTest, BackdropReferences) {
    RecordingStudioStyle style;
    style.padding = 0.1;
    style.cornerRadius = 0.04;
    const QSize canvas(480, 270);
    const auto layout = RecordingStudioLayout::make(style, QSizeF(canvas), {});

    style.background = BackdropGradient{"g", "g", {{"", "", 0.1, 0.2, 0.6, 1}, {"", "", 0.9, 0.4, 0.5, 1}}, {0, 0}, {1, 1}};
    render_fixtures::expectMatchesReference(renderBackdrop(layout, style, CardShadowInBackdrop::included, canvas),
                                            "backdrop-gradient-shadow");

    // The shadow falls below the card.
    style.background = StoredColor{"", "", 1, 1, 1, 1};
    style.shadow = 1;
    const QImage white = renderBackdrop(layout, style, CardShadowInBackdrop::included, canvas);
    const QPoint below(240, static_cast<int>(layout.cardRect.bottom()) + 4);
    EXPECT_LT(qRed(white.pixel(below)), 225);
    EXPECT_EQ(qRed(white.pixel(2, 2)), 255);
    style.shadow = 0.45;

    QTemporaryDir folder;
    const std::filesystem::path wallpaper = folder.path().toStdString() + "/wall.png";
    render_fixtures::uiScreen({960, 540}).save(QString::fromStdString(wallpaper.string()));
    style.background = AnnotationCustomWallpaper{wallpaper};
    style.backgroundBlur = 1;
    render_fixtures::expectMatchesReference(renderBackdrop(layout, style, CardShadowInBackdrop::included, canvas),
                                            "backdrop-blurred-wallpaper");

    style.background = AnnotationCustomWallpaper{folder.path().toStdString() + "/missing.png"};
    const QImage grey = renderBackdrop(layout, style, CardShadowInBackdrop::left_out, canvas);
    EXPECT_EQ(grey.pixel(5, 5), qRgb(10, 10, 10));
}

// A gradient stored without colours paints nothing: the backdrop stays clear, not whatever the
// memory held (a white backdrop of the same size is made and dropped first, so its memory is
// the one most likely handed out again).
TEST(StudioLookResourcesTest, AGradientWithoutColoursLeavesTheBackdropClear) {
    const QSize canvas(64, 36);
    RecordingStudioStyle style;
    for (int round = 0; round < 3; ++round) {
        style.background = StoredColor{"", "", 1, 1, 1, 1};
        (void)renderBackdrop(RecordingStudioLayout{}, style, CardShadowInBackdrop::left_out, canvas);
        style.background = BackdropGradient{"g", "g", {}, {0, 0}, {1, 1}};
        const QImage backdrop = renderBackdrop(RecordingStudioLayout{}, style, CardShadowInBackdrop::left_out, canvas);
        ASSERT_EQ(backdrop.size(), canvas);
        int painted = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) painted += backdrop.pixel(x, y) != 0;
        }
        EXPECT_EQ(painted, 0);
    }
}

TEST(StudioLookResourcesTest, MotionBackgroundsAreAFunctionOfTime) {
    using S = StudioMotionStyle;
    for (S style : {S::aurora, S::mesh, S::waves, S::bokeh, S::spin, S::pulse}) {
        const StudioMotionBackground background{style, StudioMotionPalette::sunset, 1};
        const auto draw = [&](double time, double speed = 1) {
            QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            StudioMotionBackground b = background;
            b.speed = speed;
            drawMotionBackground(painter, b, time, QRectF(0, 0, 160, 90));
            return image;
        };
        const std::string name = "motion-" + std::string(foundation::json::enumName(style));
        SCOPED_TRACE(name);
        const QImage at3 = draw(3);
        EXPECT_EQ(at3, draw(3));
        EXPECT_EQ(draw(0, 0), draw(7, 0));  // speed 0 holds still
        render_fixtures::expectMatchesReference(at3, name);
    }
    // Nothing is painted outside the rectangle.
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        drawMotionBackground(painter, {StudioMotionStyle::pulse, StudioMotionPalette::ocean, 1}, 2, QRectF(25, 25, 50, 50));
    }
    EXPECT_EQ(qAlpha(image.pixel(10, 50)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 255);
}

}  // namespace
