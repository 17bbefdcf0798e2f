#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "LookFixtures.h"
#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "annotation/editor/look/CardDrawing.h"
#include "annotation/editor/look/LayerCache.h"
#include "annotation/editor/look/ScratchImages.h"
#include "annotation/editor/look/MockupEffects.h"
#include "annotation/engine/GaussianBlur.h"

namespace annotation {
namespace {

// Bars, a fine checker and a soft edge, with a half-transparent band: every kind of edge the
// warp has to carry.
QImage warpPicture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool check = ((x / 7) + (y / 5)) % 2 == 0;
            const int r = check ? 230 : 20;
            const int g = (x * 255) / w;
            const int b = (y * 255) / h;
            const int a = y > h * 3 / 4 ? 128 : 255;
            image.setPixel(x, y, qPremultiply(qRgba(r, g, b, a)));
        }
    }
    return image;
}

// The warp computed the slow way: every output pixel's source position by its own
// perspective division, bilinear in doubles, transparent outside the source.
QImage exactWarp(const QImage& source, const AnnotationCameraProjection& projection,
                 const QRectF& sourceRect, QSize outputSize) {
    const auto corners = projection.projectedCorners(sourceRect);
    const auto back = homographyMapping(sourceRect, {corners[0], corners[1], corners[2], corners[3]})
                          ->inverted();
    QImage out(outputSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const auto channel = [&](int x, int y, int shift) -> double {
        if (x < 0 || y < 0 || x >= source.width() || y >= source.height()) return 0;
        return (source.pixel(x, y) >> shift) & 0xFF;
    };
    for (int y = 0; y < outputSize.height(); ++y) {
        for (int x = 0; x < outputSize.width(); ++x) {
            const QPointF p(x + 0.5, y + 0.5);
            if (!(back->w(p) > 1e-9)) continue;
            const QPointF plane = back->map(p);
            const double u = (plane.x() - sourceRect.left()) * source.width() / sourceRect.width() - 0.5;
            const double v = (plane.y() - sourceRect.top()) * source.height() / sourceRect.height() - 0.5;
            if (!(u > -1 && v > -1 && u < source.width() && v < source.height())) continue;
            const int iu = int(std::floor(u));
            const int iv = int(std::floor(v));
            const double fu = u - iu;
            const double fv = v - iv;
            std::uint32_t pixel = 0;
            for (const int shift : {0, 8, 16, 24}) {
                const double top = channel(iu, iv, shift) * (1 - fu) + channel(iu + 1, iv, shift) * fu;
                const double bottom =
                    channel(iu, iv + 1, shift) * (1 - fu) + channel(iu + 1, iv + 1, shift) * fu;
                pixel |= std::uint32_t(std::lround(top * (1 - fv) + bottom * fv)) << shift;
            }
            out.setPixel(x, y, pixel);
        }
    }
    return out;
}

struct Difference {
    double psnr = 0;
    int largest = 0;
};

Difference compare(const QImage& a, const QImage& b) {
    double squares = 0;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            for (const int shift : {0, 8, 16, 24}) {
                const int d = int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF);
                squares += d * d;
                largest = std::max(largest, std::abs(d));
            }
        }
    }
    const double mean = squares / (4.0 * a.width() * a.height());
    return {mean > 0 ? 10 * std::log10(255.0 * 255.0 / mean) : 99, largest};
}

// The fast warp (fixed-point spans, two pixels at a time, only the rows' covered runs) against
// the exact one, over a few tilts of the camera models in use, larger and smaller than the
// source.
TEST(CameraWarp, FastWarpMatchesTheExactOneOnTilts) {
    const QImage picture = warpPicture(300, 200);
    const QRectF canvas(0, 0, 360, 240);
    const QRectF subject(30, 20, 300, 200);
    const struct {
        const char* name;
        AnnotationCameraSettings camera;
    } cases[] = {
        {"zoomed flat", {.zoom = 1.6}},
        {"tilted back", {.tiltXDegrees = 24, .zoom = 0.9}},
        {"turned and rolled", {.panX = 0.05, .rotationYDegrees = -28, .rollDegrees = 8, .zoom = 1.2}},
        {"steep, wide lens", {.rotationXDegrees = 35, .rotationYDegrees = 20, .fieldOfViewDegrees = 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto projection = AnnotationCameraProjection::make(c.camera, canvas, subject, canvas.size());
        const auto fast = applyCameraProjection(picture, projection, subject, QSize(360, 240));
        ASSERT_TRUE(fast);
        const QImage exact = exactWarp(picture, projection, subject, QSize(360, 240));
        const Difference d = compare(*fast, exact);
        EXPECT_GE(d.psnr, 44) << "largest difference " << d.largest;
        // The span's linear steps stay within a small part of a pixel: no edge moves by more.
        EXPECT_LE(d.largest, 40) << "psnr " << d.psnr;
    }
}

// Drawn straight onto a canvas, the warp is the warped image laid over it with source-over.
TEST(CameraWarp, DrawingOntoACanvasIsSourceOverOfTheWarpedImage) {
    const QImage picture = warpPicture(120, 80);
    QImage backdrop(160, 110, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < backdrop.height(); ++y) {
        for (int x = 0; x < backdrop.width(); ++x)
            backdrop.setPixel(x, y, qRgba(x, 255 - y, (x + y) % 256, 255));
    }
    const QRectF canvas(0, 0, 160, 110);
    const QRectF subject(20, 15, 120, 80);
    AnnotationCameraSettings camera;
    camera.rotationYDegrees = 22;
    camera.tiltXDegrees = -12;
    const auto projection = AnnotationCameraProjection::make(camera, canvas, subject, canvas.size());

    QRect covered;
    const auto warped = applyCameraProjection(picture, projection, subject, backdrop.size(),
                                              std::nullopt, &covered);
    ASSERT_TRUE(warped);
    QImage painted = backdrop.copy();
    {
        QPainter painter(&painted);
        painter.drawImage(QPointF(0, 0), *warped);
    }
    QImage drawn = backdrop.copy();
    const auto drawnCovered = drawCameraProjection(drawn, picture, projection, subject);
    ASSERT_TRUE(drawnCovered);
    EXPECT_EQ(*drawnCovered, covered);
    EXPECT_LE(compare(drawn, painted).largest, 1);
    EXPECT_EQ(drawn.pixel(0, 0), backdrop.pixel(0, 0));  // outside the card: untouched

    QImage wrongFormat(10, 10, QImage::Format_RGB32);
    EXPECT_FALSE(drawCameraProjection(wrongFormat, picture, projection, subject));
}

// A colourless mask (a shadow's) is blurred through its alpha alone, with the very alpha the
// four-channel blur gives.
TEST(CameraWarp, ColourlessMasksBlurLikeColouredOnes) {
    QImage mask(90, 70, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(15, 10, 50, 40));
    }
    QImage coloured = mask.copy();
    for (int y = 0; y < coloured.height(); ++y) {
        for (int x = 0; x < coloured.width(); ++x) {
            const int a = qAlpha(mask.pixel(x, y));
            coloured.setPixel(x, y, qRgba(a, a, a, a));  // premultiplied white
        }
    }
    for (const double sigma : {1.5, 9.0}) {  // the exact kernel and the box passes
        SCOPED_TRACE(sigma);
        const QImage fromMask = gaussianBlur(mask, sigma);
        const QImage fromColoured = gaussianBlur(coloured, sigma);
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                ASSERT_EQ(fromMask.pixel(x, y), QRgb(qAlpha(fromColoured.pixel(x, y))) << 24)
                    << x << "," << y;
            }
        }
    }
}

// A close-up the picture fills skips the backdrop and shadow under it: the frame is the very
// one drawn with them, even on canvas memory that held another picture before. A picture
// with a translucent pixel, or one that doesn't reach the corners, keeps them.
TEST(CameraWarp, ACloseUpThePictureFillsLooksAsWithItsBackdrop) {
    AnnotationBackgroundSettings look = gradientLook();
    look.camera.tiltYDegrees = 6;
    look.camera.rotationXDegrees = 5;
    look.camera.zoom = 2.2;
    QImage translucent = samplePicture(320, 200);
    translucent.setPixel(160, 100, qRgba(0, 0, 0, 0));
    const struct {
        const char* name;
        QImage picture;
        double zoom;
    } cases[] = {{"filled", samplePicture(320, 200), 2.2},
                 {"translucent pixel", translucent, 2.2},
                 {"zoomed out", samplePicture(320, 200), 0.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        look.camera.zoom = c.zoom;
        // The full path: marks over the picture keep the backdrop and shadow drawn.
        AnnotationBackgroundRenderHooks withMarks;
        withMarks.drawPictureContent = [](QPainter&, const AnnotationBackgroundMetrics&,
                                          const QRectF&, const QPainterPath&) {};
        const auto full = AnnotationBackgroundRenderer::render(c.picture, look, withMarks, nullptr);
        ASSERT_TRUE(full);
        AnnotationBackgroundRenderer::LayerCache cache;
        for (int round = 0; round < 2; ++round) {  // the second reads the answer from the cache
            {
                QImage dirty = makeScratchImage(full->size(), ScratchContents::undefined);
                dirty.fill(qRgba(255, 0, 255, 255));
            }
            const auto quick = AnnotationBackgroundRenderer::render(c.picture, look, {}, &cache);
            ASSERT_TRUE(quick);
            EXPECT_EQ(*quick, *full);
        }
        // The picture is looked at only when its corners reach the canvas corners.
        const auto keys = cache.keys();
        const bool asked = std::ranges::any_of(
            keys, [](const std::string& key) { return key.starts_with("opaque picture"); });
        EXPECT_EQ(asked, c.zoom > 1);
    }
}

// A warp cut to a limit, as the canvas's tilted card is, is the whole warp there and leaves the
// pixels around it alone.
TEST(CameraWarp, AWarpCutToALimitIsTheWholeWarpThere) {
    const QImage picture = warpPicture(200, 150);
    const QRectF sourceRect(0, 0, 200, 150);
    const std::array corners{QPointF(30.5, 20), QPointF(250, 52.25), QPointF(231, 200),
                             QPointF(10, 171)};
    QImage whole(280, 230, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    ASSERT_TRUE(drawQuadWarp(whole, picture, sourceRect, corners, corners, whole.rect()));
    const QRect limit(60, 40, 120, 90);
    const QRgb marker = qRgba(10, 20, 30, 40);
    QImage cut(whole.size(), QImage::Format_ARGB32_Premultiplied);
    cut.fill(marker);
    for (int y = limit.top(); y <= limit.bottom(); ++y) {
        for (int x = limit.left(); x <= limit.right(); ++x) cut.setPixel(x, y, 0);
    }
    ASSERT_TRUE(drawQuadWarp(cut, picture, sourceRect, corners, corners, limit));
    // The spans' fixed-point steps start at the limit's edge instead: a rounding apart.
    int largest = 0;
    int outside = 0;
    for (int y = 0; y < cut.height(); ++y) {
        for (int x = 0; x < cut.width(); ++x) {
            const QRgb a = cut.pixel(x, y);
            const QRgb b = whole.pixel(x, y);
            if (limit.contains(x, y)) {
                for (const int shift : {0, 8, 16, 24}) {
                    largest = std::max(
                        largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                }
            } else {
                outside += a != marker;
            }
        }
    }
    EXPECT_LE(largest, 2);
    EXPECT_EQ(outside, 0);
}

// The ground shadow written straight into pixels, as the tilted preview does, is the shadow the
// painter draws from the same mask: at the view's scale and at twice it, cut to a clip.
TEST(CameraWarp, AWrittenShadowIsTheOneThePainterDraws) {
    QPainterPath quad;
    quad.addPolygon(
        QPolygonF({QPointF(60, 40), QPointF(300, 70), QPointF(280, 220), QPointF(40, 180)}));
    quad.closeSubpath();
    const auto shadow = shapeShadowImage(quad, AnnotationShadowParameters{12, 40, 0.45});
    ASSERT_TRUE(shadow);
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QSize size(360 * scale, 300 * scale);
        const QRect clip(20 * scale, 10 * scale, 300 * scale, 240 * scale);
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(clip);
            painter.scale(scale, scale);
            drawShapeShadowImage(painter, *shadow, nullptr);
        }
        QImage written(size, QImage::Format_ARGB32_Premultiplied);
        written.fill(Qt::transparent);
        writeShapeShadowImage(written, *shadow,
                              QRectF(shadow->area.topLeft() * scale, shadow->area.size() * scale),
                              clip);
        int largest = 0;
        int outside = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = written.pixel(x, y);
                EXPECT_EQ(b & 0xFFFFFF, 0u) << "black, premultiplied";
                largest = std::max(largest, std::abs(qAlpha(a) - qAlpha(b)));
                outside += !clip.contains(x, y) && b != 0;
            }
        }
        EXPECT_LE(largest, 3);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(qAlpha(written.pixel(170 * scale, 130 * scale)), 100) << "dark under the middle";
    }
}

}  // namespace
}  // namespace annotation
