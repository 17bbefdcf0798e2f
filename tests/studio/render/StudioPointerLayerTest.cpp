// The recorded cursor's pictures: decoded per identifier and picture, so new artwork under an old
// identifier shows; a resting cursor blurred by its frame's radius.

#include "studio/render/StudioPointerLayer.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "recorder/PointerCaptureFile.h"

namespace {

using namespace studio;
using namespace studio::render;

recorder::PointerArtwork solidArtwork(const std::string& id, QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    recorder::PointerArtwork artwork;
    artwork.artworkID = id;
    artwork.imageData.bytes = png.toStdString();
    artwork.anchorPoint = {0, 0};
    artwork.referenceSize = {16, 16};
    return artwork;
}

// The cursor resting at the middle of a 200-pixel card, drawn with `artwork`; the colour under its body.
QColor drawnCursorColor(StudioPointerLayer& layer, const recorder::PointerArtwork& artwork) {
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.5, 0.5}, {2, 0.5, 0.5}};
    const auto timeline = recorder::PointerTimeline::make(capture, 2, QSizeF(200, 200), CursorSmoothing::off, artwork,
                                                          std::nullopt);
    RecordingStudioLayout layout;
    layout.canvasSize = {200, 200};
    layout.cardRect = {0, 0, 200, 200};
    layout.contentFillSize = {200, 200};
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        layer.draw(painter, timeline, PointerLook{.style = CursorStyle::mac, .pointerScale = 3}, layout,
                   layout.cardRect, 1);
    }
    return canvas.pixelColor(104, 104);
}

TEST(StudioPointerLayerTest, NewArtworkUnderAnOldIdentifierIsDecodedAgain) {
    render_fixtures::ensureGuiApplication();
    StudioPointerLayer layer;
    const auto red = solidArtwork("arrow", Qt::red);
    const auto blue = solidArtwork("arrow", Qt::blue);
    EXPECT_EQ(drawnCursorColor(layer, red), QColor(Qt::red));
    EXPECT_EQ(drawnCursorColor(layer, red), QColor(Qt::red));
    EXPECT_EQ(layer.artworkDecodeCount(), 1);
    EXPECT_EQ(drawnCursorColor(layer, blue), QColor(Qt::blue));
    EXPECT_EQ(layer.artworkDecodeCount(), 2);
    EXPECT_EQ(cursorArtworkKey(red).rfind("arrow-", 0), 0u);
    EXPECT_NE(cursorArtworkKey(red), cursorArtworkKey(blue));
}

// The pointer as the preview draws it on a clear 400-pixel card: a solid square cursor whose hot
// spot (its top-left corner) rests at the middle, blurred at `blurScale` pixels per point.
QImage drawnOnClearCard(StudioPointerLayer& layer, const recorder::PointerTimeline& timeline, double blurScale,
                        double time) {
    RecordingStudioLayout layout;
    layout.canvasSize = {400, 400};
    layout.cardRect = {0, 0, 400, 400};
    layout.contentFillSize = {400, 400};
    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    layer.draw(painter,
               timeline, PointerLook{.style = CursorStyle::mac, .pointerScale = 5, .blurScale = blurScale}, layout,
               layout.cardRect, time);
    return canvas;
}

double totalAlpha(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    return sum;
}

// The first column of row `y` with more alpha than `above`.
int firstInked(const QImage& image, int y, int above = 0) {
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > above) return x;
    return image.width();
}

TEST(StudioPointerLayerTest, ARestingCursorIsBlurredByItsFrameAndSpreadsBeyondItsEdge) {
    render_fixtures::ensureGuiApplication();
    // Moves until 1 s, then rests: after 1.5 s of rest it fades and blurs.
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.3, 0.5}, {1, 0.5, 0.5}};
    const auto timeline = recorder::PointerTimeline::make(capture, 5, QSizeF(400, 400), CursorSmoothing::off,
                                                          solidArtwork("square", Qt::black), 1.5);
    double fading = 2.5;
    while (timeline.frame(fading)->blurRadius < 2.5 && fading < 5) fading += 1.0 / 120;
    const recorder::PointerFrame resting = *timeline.frame(fading);
    ASSERT_GE(resting.blurRadius, 2.5);
    ASSERT_GT(resting.opacity, 0.3) << "still to be seen";
    ASSERT_EQ(timeline.frame(1.3)->blurRadius, 0) << "not yet resting";

    struct Case {
        const char* name;
        double time;
        double blurScale;
        double radius;  // in canvas pixels: the frame's radius times the scale
    } cases[] = {
        {"a cursor that hasn't rested long is sharp", 1.3, 3, 0},
        {"one pixel a point", fading, 1, resting.blurRadius},
        {"three pixels a point", fading, 3, 3 * resting.blurRadius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudioPointerLayer layer;
        const QImage sharp = drawnOnClearCard(layer, timeline, 0, c.time);
        const QImage drawn = drawnOnClearCard(layer, timeline, c.blurScale, c.time);
        const int row = 228;  // through the square's middle
        // Without a scale (as the export draws) the edge is crisp, on the hot spot.
        const int edge = firstInked(sharp, row);
        ASSERT_GE(edge, 199);
        ASSERT_EQ(firstInked(sharp, row, 127 * timeline.frame(c.time)->opacity), 200);
        if (c.radius == 0) {
            EXPECT_EQ(drawn, sharp);
            continue;
        }
        // The blur reaches past the square's edge by about its radius, and softens the edge.
        const int reach = edge - firstInked(drawn, row);
        EXPECT_GE(reach, 0.7 * c.radius);
        EXPECT_LE(reach, 2 * c.radius + 2);
        EXPECT_LT(qAlpha(drawn.pixel(200, row)), qAlpha(sharp.pixel(200, row)) * 0.8);
        // Drawn once at the frame's opacity, then blurred: the ink is kept and the middle of the
        // square keeps the frame's opacity.
        EXPECT_NEAR(totalAlpha(drawn), totalAlpha(sharp), 0.02 * totalAlpha(sharp));
        EXPECT_NEAR(qAlpha(drawn.pixel(228, row)), 255 * resting.opacity, 3);
        EXPECT_NEAR(qAlpha(sharp.pixel(228, row)), 255 * resting.opacity, 3);
    }
}

}  // namespace

// The press ripple on a 1080-high picture (base 21 points) at the start, a quarter through
// (0.1 s) and the end; a larger ripple grows its ring's line by the square root; the cursor
// picture's height factor from its reference height; the pill's font on low and tall cards.
TEST(StudioPointerLayerTest, RippleCursorPictureAndPillSizes) {
    struct Ripple {
        double progress, scale, dotRadius, dotAlpha, ringRadius, ringAlpha, ringWidth;
    };
    const Ripple ripples[] = {{0, 1, 7.98, 0.38, 13.02, 0, 2.94},
                              {0.25, 1, 15.087, 0.00176, 19.134, 0.3023, 2.4798},
                              {1, 1, 15.12, 0, 32.55, 0, 1.47},
                              {0.25, 4, 60.348, 0.00176, 76.536, 0.3023, 4.9596}};
    for (const Ripple& r : ripples) {
        SCOPED_TRACE(r.progress);
        const RippleShape shape = rippleShape(r.progress, 21 * r.scale, r.scale);
        EXPECT_NEAR(shape.dotRadius, r.dotRadius, 0.001);
        EXPECT_NEAR(shape.dotAlpha, r.dotAlpha, 0.0001);
        EXPECT_NEAR(shape.ringRadius, r.ringRadius, 0.001);
        EXPECT_NEAR(shape.ringAlpha, r.ringAlpha, 0.0001);
        EXPECT_NEAR(shape.ringWidth, r.ringWidth, 0.0001);
    }
    struct Picture {
        double width, height, factor, aspect;
    };
    const Picture pictures[] = {{32, 32, 2, 1}, {4, 8, 0.75, 0.5}, {64, 64, 2.5, 1}, {0, 0, 1, 1}, {12, -1, 1, 1}};
    for (const Picture& p : pictures) {
        recorder::PointerArtwork artwork;
        artwork.referenceSize = {p.width, p.height};
        const ArtworkPlacement placement = artworkPlacement(artwork);
        EXPECT_DOUBLE_EQ(placement.heightFactor, p.factor) << p.height;
        EXPECT_DOUBLE_EQ(placement.aspect, p.aspect) << p.height;
    }
    EXPECT_DOUBLE_EQ(keystrokeFontSize(200), 11);
    EXPECT_NEAR(keystrokeFontSize(600), 19.8, 1e-12);
}

// The keystroke pill is set at its exact font size: 2 % more font (20 and 20.4 pixels, both
// nearest to 20) is a 2 % wider pill, text and margins alike.
TEST(StudioPointerLayerTest, TheKeystrokePillFollowsAFractionalFontSize) {
    render_fixtures::ensureGuiApplication();
    const auto pillWidth = [](double fontSize) {
        const double h = fontSize / 0.033;
        QImage image(1000, static_cast<int>(h) + 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            drawKeystrokeCaption(painter, {.modifiers = {"Ctrl", "Shift", "Alt"}, .key = "Delete"},
                                 RecordingKeystrokePlacement::bottomCenter, QRectF(0, 0, 1000, h));
        }
        int top = -1;
        for (int y = 0; y < image.height() && top < 0; ++y) {
            if (qRed(image.pixel(500, y)) < 250) top = y;
        }
        // A row through the pill above the text: its darkness summed is the width, to a fraction.
        const int row = top + static_cast<int>(0.2 * fontSize);
        const double full = 255 - qRed(image.pixel(500, row));
        double width = 0;
        for (int x = 0; x < image.width(); ++x) width += (255 - qRed(image.pixel(x, row))) / full;
        return width;
    };
    EXPECT_DOUBLE_EQ(keystrokeFontSize(20.4 / 0.033), 20.4);
    EXPECT_NEAR(pillWidth(20.4) / pillWidth(20), 1.02, 0.004);
}
