#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <set>

#include "../../engine/GuiApplication.h"
#include "LookFixtures.h"
#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/LayerCache.h"

namespace annotation {
namespace {

using Look = AnnotationBackgroundSettings;

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Largest channel difference between two pixels' neighbourhood rows: how sharp a line is.
int contrastAcross(const QImage& image, int x, int y0, int y1) {
    int lo = 255, hi = 0;
    for (int y = y0; y <= y1; ++y) {
        const int v = qGray(image.pixel(x, y));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

class AnnotationBackgroundRendererTest : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
};

TEST_F(AnnotationBackgroundRendererTest, BareLookGivesThePictureBack) {
    const QImage picture = samplePicture(320, 200);
    bool drew = false;
    AnnotationBackgroundRenderHooks hooks;
    hooks.drawPictureContent = [&](QPainter&, const AnnotationBackgroundMetrics&,
                                   const QRectF& rect, const QPainterPath&) {
        drew = true;
        EXPECT_EQ(rect, QRectF(0, 0, 320, 200));
    };
    const auto result = AnnotationBackgroundRenderer::render(picture, Look{}, hooks);
    ASSERT_TRUE(result);
    EXPECT_TRUE(drew);
    const QImage same = result->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(0, std::memcmp(same.constScanLine(y), picture.constScanLine(y), 320 * 4)) << y;
    }
}

TEST_F(AnnotationBackgroundRendererTest, FractionalCanvasRoundsUpAndPictureStaysOnWholePixels) {
    Look look;
    look.border.isEnabled = true;  // 7.2 around a 1000 × 600 picture: 1014.4 × 614.4
    QRectF seen;
    AnnotationBackgroundRenderHooks hooks;
    hooks.drawCanvasContent = [&](QPainter&, const AnnotationBackgroundMetrics&,
                                  const QRectF& rect) { seen = rect; };
    const auto result = AnnotationBackgroundRenderer::render(samplePicture(1000, 600), look, hooks);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), QSize(1015, 615));
    EXPECT_EQ(seen, QRectF(8, 8, 1000, 600));
    EXPECT_EQ(wholePixelPictureRect({1201, 800}, {1200, 800}, {0.4, 0}, 0),
              QRectF(0, 0, 1200, 800));
}

TEST_F(AnnotationBackgroundRendererTest, TitleBarToneFollowsTheLookAndThePicture) {
    struct Case {
        const char* name;
        AnnotationWindowFrameTone tone;
        bool darkPicture;
        bool darkBar;
    };
    const Case cases[] = {
        {"light", AnnotationWindowFrameTone::light, true, false},
        {"dark", AnnotationWindowFrameTone::dark, false, true},
        {"auto on a dark picture", AnnotationWindowFrameTone::automatic, true, true},
        {"auto on a light picture", AnnotationWindowFrameTone::automatic, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Look look = gradientLook();
        look.windowFrame = AnnotationWindowFrame::window;
        look.windowFrameTone = c.tone;
        const auto result =
            AnnotationBackgroundRenderer::render(samplePicture(500, 300, c.darkPicture), look);
        ASSERT_TRUE(result);
        // Padding 24, bar 24 high: a point in the bar's empty right part.
        const QColor bar = at(*result, 24 + 400, 24 + 12);
        EXPECT_EQ(bar.lightness() < 128, c.darkBar) << bar.name().toStdString();
    }
}

// A saved picture's curves are antialiased as the canvas draws them: the rounded corner where
// the title bar meets the backdrop blends the two, and the bar's three lights have soft rims.
TEST_F(AnnotationBackgroundRendererTest, CornersAndFrameLightsAreAntialiased) {
    Look look = gradientLook();  // a pink corner
    look.windowFrame = AnnotationWindowFrame::window;
    look.windowFrameTone = AnnotationWindowFrameTone::light;
    const auto result = AnnotationBackgroundRenderer::render(samplePicture(480, 300), look);
    ASSERT_TRUE(result);
    const QColor bar = at(*result, 24 + 400, 24 + 12);
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
               std::abs(a.blue() - b.blue()) <= 4;
    };
    // Padding 24: the card's top-left corner, where its rounding lies.
    int blended = 0;
    for (int y = 24; y < 32; ++y) {
        for (int x = 24; x < 32; ++x) {
            const QColor c = at(*result, x, y);
            const bool backdrop = c.red() > 200 && c.green() < 80;
            if (!backdrop && !near(c, bar)) ++blended;
        }
    }
    EXPECT_GE(blended, 4) << "the corner steps from backdrop to bar";
    // The lights, at the bar's leading end: a stepped disc has a handful of colours.
    std::set<QRgb> colours;
    for (int y = 25; y < 47; ++y)
        for (int x = 24; x < 94; ++x) colours.insert(result->pixel(x, y));
    EXPECT_GT(colours.size(), 40u) << "the lights' rims don't blend into the bar";
}

TEST_F(AnnotationBackgroundRendererTest, ClippedBlurKeepsMarksSharpAndBleedBlursAllButTheOverlay) {
    // A picture of one black line on white; the marks add another line.
    QImage picture(400, 400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(QRectF(0, 60, 400, 2), Qt::black);
    const auto line = [](QPainter& painter, double y) {
        painter.fillRect(QRectF(0, y, 400, 2), Qt::black);
    };
    AnnotationBackgroundRenderHooks hooks;
    hooks.drawPictureContent = [&](QPainter& p, const AnnotationBackgroundMetrics&, const QRectF&,
                                   const QPainterPath&) { line(p, 120); };
    hooks.drawCanvasContent = [&](QPainter& p, const AnnotationBackgroundMetrics&, const QRectF&) {
        line(p, 180);
    };
    hooks.drawOverlay = [&](QPainter& p, const AnnotationBackgroundMetrics&, const QRectF&) {
        line(p, 240);
    };
    Look look;
    look.progressiveBlur.isEnabled = true;
    look.progressiveBlur.strength = 60;
    look.progressiveBlur.focusSize = 0;
    look.progressiveBlur.focusPosition = {0.5, 1};
    look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
    const auto clipped = AnnotationBackgroundRenderer::render(picture, look, hooks);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->size(), QSize(400, 400));
    EXPECT_LT(contrastAcross(*clipped, 200, 50, 72), 200);    // the picture's own line: blurred
    EXPECT_GT(contrastAcross(*clipped, 200, 110, 130), 250);  // picture marks: sharp
    EXPECT_GT(contrastAcross(*clipped, 200, 170, 190), 250);

    look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::bleed;
    const auto bleed = AnnotationBackgroundRenderer::render(picture, look, hooks);
    ASSERT_TRUE(bleed);
    const int x = bleed->width() / 2;
    const int top = int(bleed->height() / 2 - 200);  // the picture's top on the padded canvas
    EXPECT_LT(contrastAcross(*bleed, x, top + 110, top + 130), 200);
    EXPECT_LT(contrastAcross(*bleed, x, 170, 190), 200);
    EXPECT_GT(contrastAcross(*bleed, x, 230, 250), 250);  // overlay: sharp
}

TEST_F(AnnotationBackgroundRendererTest, TransparentBackdropCastsNoShadowUnlessTilted) {
    Look look;
    look.border.isEnabled = true;
    look.border.thickness = 0.05;
    const auto flat = AnnotationBackgroundRenderer::render(samplePicture(400, 300), look);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->size(), QSize(430, 330));
    // Style none with a border only: the canvas is the card, nothing around it.
    EXPECT_EQ(at(*flat, 0, 150).alpha(), 255);

    look.camera.tiltYDegrees = 15;
    look.camera.rotationXDegrees = 10;
    const auto tilted = AnnotationBackgroundRenderer::render(samplePicture(400, 300), look);
    ASSERT_TRUE(tilted);
    // 18 % of 300 around the card, and a ground shadow below it.
    EXPECT_EQ(tilted->size(), QSize(430 + 108, 330 + 108));
    int shaded = 0;
    for (int x = 0; x < tilted->width(); ++x)
        shaded += at(*tilted, x, tilted->height() - 20).alpha() > 0;
    EXPECT_GT(shaded, 0);
    EXPECT_EQ(at(*tilted, 0, 0).alpha(), 0);
}

TEST_F(AnnotationBackgroundRendererTest, JobCacheHoldsOneBackdropAndOneCardPerSize) {
    Look look = gradientLook();
    look.windowFrame = AnnotationWindowFrame::window;
    AnnotationBackgroundRenderer::LayerCache cache;
    const QImage picture = samplePicture(320, 200);
    QImage first;
    for (int frame = 0; frame < 5; ++frame) {
        look.camera.rotationYDegrees = 4.0 * frame + 2;
        AnnotationBackgroundRenderHooks hooks;
        hooks.drawOverlay = [](QPainter&, const AnnotationBackgroundMetrics&, const QRectF&) {};
        const auto result = AnnotationBackgroundRenderer::render(picture, look, hooks, &cache);
        ASSERT_TRUE(result);
        if (frame == 0) first = *result;
    }
    const auto keys = cache.keys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].rfind("backdrop ", 0), 0u);
    EXPECT_EQ(keys[1].rfind("card ", 0), 0u);

    // With a picture hook the card layer is drawn afresh; the backdrop is still shared.
    AnnotationBackgroundRenderer::LayerCache marked;
    AnnotationBackgroundRenderHooks hooks;
    hooks.drawPictureContent = [](QPainter&, const AnnotationBackgroundMetrics&, const QRectF&,
                                  const QPainterPath&) {};
    ASSERT_TRUE(AnnotationBackgroundRenderer::render(picture, look, hooks, &marked));
    ASSERT_EQ(marked.keys().size(), 1u);
    EXPECT_EQ(marked.keys()[0].rfind("backdrop ", 0), 0u);
}

}  // namespace
}  // namespace annotation
