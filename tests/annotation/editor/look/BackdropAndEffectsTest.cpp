#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

#include "../../engine/GuiApplication.h"
#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "annotation/editor/look/AnnotationProgressiveBlurGeometry.h"
#include "annotation/editor/look/BackdropDrawing.h"
#include "annotation/editor/look/CardDrawing.h"
#include "annotation/editor/look/MockupEffects.h"
#include "annotation/editor/look/ScreenshotFrameGeometry.h"
#include "annotation/engine/BoundedImageCache.h"
#include "annotation/engine/GaussianBlur.h"

namespace annotation {
namespace {

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(BackdropDrawing, GradientsFillTopToBottomAndEmptyListsFillBlack) {
    QImage image = blank(10, 100);
    AnnotationBackgroundGradient down{
        "g", "G", {{"a", "A", 1, 0, 0, 1}, {"b", "B", 0, 0, 1, 1}}, {0, 0}, {0, 1}};
    {
        QPainter painter(&image);
        fillBackdrop(painter, AnnotationBackgroundStyle::gradient(down), QRectF(0, 0, 10, 100), 0);
    }
    EXPECT_GT(image.pixelColor(5, 1).red(), 240);
    EXPECT_GT(image.pixelColor(5, 98).blue(), 240);
    down.colors.clear();
    {
        QPainter painter(&image);
        fillBackdrop(painter, AnnotationBackgroundStyle::gradient(down), QRectF(0, 0, 10, 100), 0);
    }
    EXPECT_EQ(image.pixelColor(5, 50), QColor(Qt::black));
}

TEST(BackdropDrawing, MissingWallpaperDrawsThePlaceholder) {
    QImage image = blank(100, 80);
    {
        QPainter painter(&image);
        fillBackdrop(painter,
                     AnnotationBackgroundStyle::customWallpaper({"/nonexistent/wallpaper.jpg"}),
                     QRectF(0, 0, 100, 80), 0);
    }
    EXPECT_EQ(image.pixelColor(50, 40), QColor(Qt::black));
    EXPECT_GT(image.pixelColor(50, 8).red(), 20);  // the faint frame 8 inside the edge
}

TEST(BackdropDrawing, WallpaperDecodesAtTheSizeThatCoversTheCanvas) {
    EXPECT_EQ(wallpaperDecodeSize({6000, 4000}, {1200, 800}), 1536);
    EXPECT_EQ(wallpaperDecodeSize({6000, 4000}, {1024, 300}), 1024);

    QTemporaryDir folder;
    const QString file = folder.filePath("wide.jpg");
    QImage source(3000, 1000, QImage::Format_RGB32);
    source.fill(QColor(20, 120, 200));
    ASSERT_TRUE(source.save(file, "JPEG"));
    const auto& cache = BoundedImageCache::wallpaperImages();
    BoundedImageCache::Lease lease(cache);
    const auto image = loadWallpaperImage(file.toStdString(), {600, 400});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 1536);  // 3000 × max(0.2, 0.4) = 1200 → 1536
    EXPECT_EQ(cache->count(), 1u);
    const auto again = loadWallpaperImage(file.toStdString(), {610, 400});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cacheKey(), image->cacheKey());  // the same decode serves nearby sizes
}

TEST(BackdropDrawing, WallpaperKeysFollowSizeAndFileVersion) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("w.png").toStdString();
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(path));
    EXPECT_EQ(wallpaperCacheKey(path, 255.2), wallpaperCacheKey(path, 256));
    EXPECT_NE(wallpaperCacheKey(path, 256), wallpaperCacheKey(path, 257));
    const std::string before = wallpaperCacheKey(path, 256);
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(path));
    EXPECT_NE(wallpaperCacheKey(path, 256), before);
    EXPECT_EQ(wallpaperFileSignature("/nonexistent/x.png"), "unknown");
    EXPECT_EQ(wallpaperCacheKey(folder.path().toStdString() + "/a/../w.png", 10)
                  .rfind(folder.path().toStdString() + "/w.png#10#", 0),
              0u);
}

TEST(BackdropDrawing, GrainOnlyOverABackdrop) {
    AnnotationBackgroundSettings look;
    look.backdropGrain = 1;
    QImage image = blank(64, 64);
    {
        QPainter painter(&image);
        AnnotationBackgroundRenderer::drawBackdrop(painter, look, QRectF(0, 0, 64, 64));
    }
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
    look.style = AnnotationBackgroundStyle::solid({"grey", "Grey", 0.5, 0.5, 0.5, 1});
    {
        QPainter painter(&image);
        AnnotationBackgroundRenderer::drawBackdrop(painter, look, QRectF(0, 0, 64, 64));
    }
    int distinct = 0;
    for (int x = 1; x < 64; ++x) distinct += image.pixel(x, 5) != image.pixel(x - 1, 5);
    EXPECT_GT(distinct, 10);
}

TEST(CardDrawing, ShadowReductionTable) {
    struct Case {
        double radius;
        double factor;
    };
    for (const Case& c : {Case{5, 1}, Case{7, 1}, Case{7.5, 1.5}, Case{60, 8}, Case{NAN, 1}}) {
        EXPECT_EQ(shadowReduction(c.radius), c.factor) << c.radius;
    }
}

TEST(CardDrawing, ShadowStaysOutsideTheCardAndNeedsABackdrop) {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::solid({"w", "W", 1, 1, 1, 1});
    look.shadow = 1;
    const QRectF image(60, 60, 200, 120);
    const AnnotationScreenshotFrameGeometry geometry(look, false, image, image);
    QImage canvas = blank(320, 260);
    {
        QPainter painter(&canvas);
        AnnotationBackgroundRenderer::drawCard(painter, look, geometry, false, false);
    }
    for (int y = 0; y < 260; y += 7) {
        for (int x = 0; x < 320; x += 7) ASSERT_EQ(canvas.pixelColor(x, y).alpha(), 0);
    }
    {
        QPainter painter(&canvas);
        AnnotationBackgroundRenderer::drawCard(painter, look, geometry, false, true);
    }
    EXPECT_EQ(canvas.pixelColor(160, 120).alpha(), 0);  // inside the card
    EXPECT_EQ(canvas.pixelColor(62, 62).alpha(), 0);    // inside, near a rounded corner
    EXPECT_GT(canvas.pixelColor(160, 190).alpha(), 0);  // below it
}

TEST(CardDrawing, BorderFillAlphaIsColourTimesOpacity) {
    struct Case {
        double alpha;
        double opacity;
        int expected;
    };
    for (const Case& c : {Case{0.5, 2, 128}, Case{3, 0.4, 102}}) {
        AnnotationBackgroundSettings look;
        look.border.isEnabled = true;
        look.border.color = {"k", "K", 0, 0, 0, c.alpha};
        look.border.opacity = c.opacity;
        const AnnotationScreenshotFrameGeometry geometry(look, false, QRectF(10, 10, 100, 100),
                                                         QRectF(0, 0, 120, 120));
        QImage canvas = blank(120, 120);
        {
            QPainter painter(&canvas);
            AnnotationBackgroundRenderer::drawCard(painter, look, geometry, false, false);
        }
        EXPECT_NEAR(canvas.pixelColor(60, 5).alpha(), c.expected, 1);
    }
}

TEST(MockupEffects, BlurOffGivesTheSameImageAndEmptyInputsFail) {
    QImage picture = blank(50, 40);
    AnnotationProgressiveBlurSettings settings;
    settings.isEnabled = true;
    settings.strength = 0.01;
    const auto same = applyProgressiveBlur(picture, settings);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->cacheKey(), picture.cacheKey());
    settings.strength = 0.0101;
    EXPECT_EQ(applyProgressiveBlur(QImage(), settings).error(),
              AnnotationMockupEffectsError::progressiveBlurFailed);

    const AnnotationCameraProjection identity;
    EXPECT_EQ(applyCameraProjection(picture, identity, QRectF(0, 0, 50, 40), QSize(0, 100)).error(),
              AnnotationMockupEffectsError::cameraProjectionFailed);
}

// The blend of three full-size Gaussian levels by the mask, pixel by pixel: the blur at its
// most exact, to hold the faster one against.
QImage fullSizeProgressiveBlur(const QImage& picture, const AnnotationProgressiveBlurSettings& s) {
    const AnnotationProgressiveBlurGeometry geometry(QRectF(picture.rect()), s, false);
    std::vector<QImage> levels{picture};
    for (int k = 1; k <= 3; ++k) levels.push_back(gaussianBlur(picture, geometry.renderRadius * k / 3));
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const double t = geometry.maskValue({x + 0.5, y + 0.5}, s.mode) * 3;
            const int lower = std::min(int(t), 2);
            const double f = t - lower;
            const QColor a = levels[lower].pixelColor(x, y);
            const QColor b = levels[lower + 1].pixelColor(x, y);
            const auto mix = [f](int p, int q) { return int(std::lround(p + (q - p) * f)); };
            out.setPixel(x, y, qRgba(mix(a.red(), b.red()), mix(a.green(), b.green()),
                                     mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha())));
        }
    }
    return out;
}

// A wide blur makes its levels from a reduced copy of the picture; on hard edges it stays
// within the tolerance of our reference renders (6 levels, 1 % of the pixels) of the blend of
// full-size levels.
TEST(MockupEffects, AWideProgressiveBlurStaysWithinToleranceOfFullSizeLevels) {
    QImage picture(600, 400, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool dark = ((x / 25) + (y / 25)) % 2 == 0 || x % 97 == 0;
            picture.setPixel(x, y, dark ? qRgb(20, 30, 200) : qRgb(250, 240, 30));
        }
    }
    struct Case {
        const char* name;
        AnnotationProgressiveBlurMode mode;
        double strength;
    };
    const Case cases[] = {
        {"radial, reduced by 3", AnnotationProgressiveBlurMode::radial, 60},
        {"directional, reduced by 8", AnnotationProgressiveBlurMode::directional, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationProgressiveBlurSettings s;
        s.isEnabled = true;
        s.mode = c.mode;
        s.strength = c.strength;
        s.focusSize = 0.1;
        s.focusPosition = {0.3, 0.4};
        s.directionDegrees = 30;
        const auto fast = applyProgressiveBlur(picture, s);
        ASSERT_TRUE(fast);
        const QImage exact = fullSizeProgressiveBlur(picture, s);
        // Within one radius of the border the full-size levels, blurred in three clamped box
        // passes, repeat the edge less faithfully than the reduced ones: compared inside.
        const int margin = int(AnnotationProgressiveBlurGeometry(QRectF(picture.rect()), s, false)
                                   .renderRadius);
        const QRect inside = picture.rect().adjusted(margin, margin, -margin, -margin);
        int off = 0;
        int worst = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb a = fast->pixel(x, y);
                const QRgb b = exact.pixel(x, y);
                const int diff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                           std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, diff);
                off += diff > 6;
            }
        }
        EXPECT_LE(off, inside.width() * inside.height() / 100) << "worst " << worst;
        // The focus stays the picture itself.
        EXPECT_EQ(fast->pixel(180, 160), picture.pixel(180, 160));
    }
}

TEST(MockupEffects, IdentityWarpCopiesThePicture) {
    QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgba(x * 4, y * 5, 90, 255));
    }
    const auto projection = AnnotationCameraProjection::fromQuad(
        AnnotationCameraQuad::of({0, 0, 64, 48}), {0, 0, 64, 48});
    const auto warped = applyCameraProjection(picture, projection, {0, 0, 64, 48}, {64, 48});
    ASSERT_TRUE(warped);
    EXPECT_EQ(*warped, picture);
}

TEST(ProgressiveBlurGeometry, RampFocusAndDirection) {
    const QRectF extent(0, 0, 1000, 500);
    AnnotationProgressiveBlurSettings s;
    s.falloff = 0;
    EXPECT_NEAR(AnnotationProgressiveBlurGeometry(extent, s, false).transitionWidth, 50, 1e-9);
    s.falloff = 1;
    EXPECT_NEAR(AnnotationProgressiveBlurGeometry(extent, s, false).transitionWidth, 290, 1e-9);

    s.focusPosition = {-0.3, 1.7};
    const AnnotationProgressiveBlurGeometry outside(extent, s, false);
    s.focusPosition = {0, 1};
    const AnnotationProgressiveBlurGeometry corner(extent, s, false);
    EXPECT_EQ(outside.focus, corner.focus);
    EXPECT_EQ(corner.focus, QPointF(0, 500));
    EXPECT_EQ(AnnotationProgressiveBlurGeometry(extent, s, true).focus, QPointF(0, 0));

    s.focusPosition = {0.5, 0.5};
    s.directionDegrees = 0;
    const AnnotationProgressiveBlurGeometry zero(extent, s, false);
    s.directionDegrees = 180;
    const AnnotationProgressiveBlurGeometry half(extent, s, false);
    for (QPointF p : {QPointF(10, 10), QPointF(600, 480), QPointF(500, 250)}) {
        EXPECT_NEAR(zero.maskValue(p, AnnotationProgressiveBlurMode::directional),
                    half.maskValue(p, AnnotationProgressiveBlurMode::directional), 1e-9);
    }
    s.focusSize = 1;  // the sharp disc reaches the farthest corner
    const AnnotationProgressiveBlurGeometry wide(extent, s, false);
    EXPECT_EQ(wide.maskValue({0, 0}, AnnotationProgressiveBlurMode::radial), 0);
    s.strength = 0.1;
    EXPECT_EQ(AnnotationProgressiveBlurGeometry(extent, s, false).renderRadius, 0.5);
}

}  // namespace
}  // namespace annotation

namespace annotation {
namespace {

std::pair<double, double> radialRamp(const AnnotationProgressiveBlurSettings& s, int level,
                                     int count) {
    const QGradient g = progressiveBlurBlendMask(s, level, count, {1000, 500});
    const auto& radial = static_cast<const QRadialGradient&>(g);
    return {radial.stops().at(1).first * radial.radius(), radial.radius()};
}

TEST(ProgressiveBlurBlendMask, LevelsSliceTheTransition) {
    AnnotationProgressiveBlurSettings s;  // radial, falloff 0.55: T = 0.364 × 500 = 182
    const double r0 =
        AnnotationProgressiveBlurGeometry({0, 0, 1000, 500}, s, false).radialFocusRadius;
    const auto [start1, end1] = radialRamp(s, 0, 1);
    EXPECT_NEAR(start1, r0, 1e-6);
    EXPECT_NEAR(end1, r0 + 182, 1e-6);
    const auto middle = radialRamp(s, 1, 3);
    EXPECT_NEAR(middle.first, r0 + 182.0 / 3, 1e-6);
    EXPECT_NEAR(middle.second, r0 + 2 * 182.0 / 3, 1e-6);
    EXPECT_EQ(radialRamp(s, 7, 3), radialRamp(s, 2, 3));
    EXPECT_EQ(radialRamp(s, -2, 3), radialRamp(s, 0, 3));

    s.mode = AnnotationProgressiveBlurMode::directional;
    const QGradient band = progressiveBlurBlendMask(s, 0, 3, {1000, 500});
    ASSERT_EQ(band.type(), QGradient::LinearGradient);
    EXPECT_EQ(band.stops().front().second.alpha(), 255);
    EXPECT_EQ(band.stops()[2].second.alpha(), 0);

    const auto scaled = scaledImage(QImage(101, 50, QImage::Format_ARGB32_Premultiplied), 0.5);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(51, 25));  // 50.5 rounds away from zero
}

}  // namespace
}  // namespace annotation
