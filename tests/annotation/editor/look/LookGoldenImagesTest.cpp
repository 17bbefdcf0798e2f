#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

#include "../../engine/GuiApplication.h"
#include "LookFixtures.h"
#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/WindowFrames.h"

namespace annotation {
namespace {

using Look = AnnotationBackgroundSettings;

// Our own reference renders, looked at once when they were made and kept in data/. Text in the
// browser field may rasterise a little differently, hence the tolerance.
TEST(LookGoldenImages, FramesTiltAndBlur) {
    ensureGuiApplication();
    struct Case {
        const char* name;
        std::function<void(Look&)> change;
        bool darkPicture = false;
    };
    const Case cases[] = {
        {"window-light", [](Look& l) { l.windowFrame = AnnotationWindowFrame::window; }},
        {"window-dark",
         [](Look& l) {
             l.windowFrame = AnnotationWindowFrame::window;
             l.windowFrameTone = AnnotationWindowFrameTone::dark;
         }},
        {"browser-light",
         [](Look& l) {
             l.windowFrame = AnnotationWindowFrame::browser;
             l.browserAddress = "kestrelcapture.example/a/very/long/address/that/ends/elided";
         }},
        {"browser-dark",
         [](Look& l) {
             l.windowFrame = AnnotationWindowFrame::browser;
             l.windowFrameTone = AnnotationWindowFrameTone::automatic;
             l.browserAddress = "example.org";
         },
         true},
        {"laptop-light", [](Look& l) { l.windowFrame = AnnotationWindowFrame::macBook; }},
        {"laptop-dark",
         [](Look& l) {
             l.windowFrame = AnnotationWindowFrame::macBook;
             l.windowFrameTone = AnnotationWindowFrameTone::dark;
         }},
        {"flat-border-shadow",
         [](Look& l) {
             l.border.isEnabled = true;
             l.shadow = 0.8;
             l.shadowStyle = AnnotationShadowStyle::long_;
             l.backdropGrain = 0.6;
         }},
        {"tilted",
         [](Look& l) {
             l.camera.rotationXDegrees = 18;
             l.camera.rotationYDegrees = -24;
             l.camera.rollDegrees = 4;
             l.windowFrame = AnnotationWindowFrame::window;
         }},
        {"blur-clipped",
         [](Look& l) {
             l.progressiveBlur.isEnabled = true;
             l.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
         }},
        {"blur-bleed-directional",
         [](Look& l) {
             l.progressiveBlur.isEnabled = true;
             l.progressiveBlur.mode = AnnotationProgressiveBlurMode::directional;
             l.progressiveBlur.directionDegrees = 30;
             l.progressiveBlur.strength = 30;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Look look = gradientLook();
        c.change(look);
        const auto result =
            AnnotationBackgroundRenderer::render(samplePicture(480, 300, c.darkPicture), look);
        ASSERT_TRUE(result);
        EXPECT_TRUE(matchesGolden(*result, std::string("look-") + c.name));
    }
}

TEST(WindowFrames, BrowserToolbarMeasures) {
    ensureGuiApplication();
    QImage bar(400, 36, QImage::Format_ARGB32_Premultiplied);
    bar.fill(Qt::white);
    {
        QPainter painter(&bar);
        drawBrowserToolbar(painter, false, "   ", QRectF(0, 0, 400, 36), 1);
    }
    // The address field: 400 − 256 = 144 wide, centred; only spaces draw no lock and no text.
    int tinted = 0;
    for (int x = 0; x < 400; ++x) tinted += bar.pixelColor(x, 24).red() < 255;
    EXPECT_NEAR(tinted, 144, 1);
    EXPECT_EQ(bar.pixelColor(200, 18), bar.pixelColor(140, 18));

    const auto lights = trafficLightRects(QRectF(0, 0, 300, 28), 1);
    EXPECT_EQ(lights[0], QRectF(14, 8, 12, 12));
    EXPECT_EQ(lights[2].center().x(), 60);

    QImage narrow(240, 36, QImage::Format_ARGB32_Premultiplied);
    narrow.fill(Qt::white);
    {
        QPainter painter(&narrow);
        drawBrowserToolbar(painter, false, "example.org", QRectF(0, 0, 240, 36), 1);
    }
    int darker = 0;
    for (int x = 130; x < 200; ++x) darker += narrow.pixelColor(x, 22).red() < 255;
    EXPECT_EQ(darker, 0);  // no field on a bar narrower than 256
}

TEST(WindowFrames, LuminanceDecidesTheAutomaticTone) {
    QImage clear(40, 40, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_EQ(averageLuminance(clear), 1);
    QImage black(40, 40, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    EXPECT_NEAR(averageLuminance(black), 0, 1e-9);
    EXPECT_TRUE(resolvesToDarkChrome(AnnotationWindowFrameTone::automatic, &black));
    EXPECT_FALSE(resolvesToDarkChrome(AnnotationWindowFrameTone::automatic, &clear));
    EXPECT_FALSE(resolvesToDarkChrome(AnnotationWindowFrameTone::automatic, nullptr));
    EXPECT_EQ(cachedAverageLuminance(black), averageLuminance(black));
}

}  // namespace
}  // namespace annotation
