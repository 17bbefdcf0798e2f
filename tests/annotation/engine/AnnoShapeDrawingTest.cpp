#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "GuiApplication.h"
#include "ShapeFixtures.h"
#include "annotation/engine/AnnoRedactionPreviewCache.h"
#include "annotation/engine/AnnoShapeDrawing.h"

namespace annotation {
namespace {

constexpr int kSize = 60;

// Left half black, right half white.
QImage halves() {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, kSize / 2, kSize, Qt::black);
    return image;
}

// Every pixel a different colour: red grows with x, green with y.
QImage ramp() {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    }
    return image;
}

class AnnoShapeDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }

    AnnoShapeDrawing::Target target(const QImage& picture) {
        AnnoShapeDrawing::Target t;
        t.pageSize = QSizeF(kSize, kSize);
        t.sample = [this, picture](const QRectF& rect) -> std::optional<QImage> {
            ++samples;
            return picture.copy(rect.toAlignedRect());
        };
        return t;
    }

    // Draws the shapes over a copy of `picture`, sampling the picture itself.
    QImage render(const QImage& picture, std::vector<AnnoShape> shapes,
                  const AnnoShapeIDSet& hidden = {}, const AnnoShapeIDSet& textless = {}) {
        document.replaceContents(std::move(shapes), {});
        QImage canvas = picture.copy();
        QPainter painter(&canvas);
        AnnoShapeDrawing::draw(document, painter, target(picture), hidden, textless);
        painter.end();
        return canvas;
    }

    FakeTextMeasurer* measurer = nullptr;
    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics(&measurer);
    AnnoDocument document{*metrics};
    int samples = 0;
};

TEST_F(AnnoShapeDrawingTest, BlurCoverKeepsItsEdgesOpaque) {
    const QImage out = render(
        halves(), {shapeAt("B", 0, 0, RedactionProps{RedactionKind::blur, kSize, kSize, 0})});
    EXPECT_EQ(out.pixel(0, 30), qRgb(0, 0, 0));  // clamped edges: nothing transparent bleeds in
    EXPECT_EQ(out.pixel(59, 30), qRgb(255, 255, 255));
    const int middle = qRed(out.pixel(30, 30));
    EXPECT_GT(middle, 60);
    EXPECT_LT(middle, 250);
    EXPECT_EQ(qAlpha(out.pixel(30, 30)), 255);
}

// A cover whose sample takes in empty pixels (the layer round a tilted card, past the picture's
// rounded corner) still hides the picture beneath it: no stripe of it shows through.
TEST_F(AnnoShapeDrawingTest, ACoverBesideEmptyPixelsHidesWhatItCovers) {
    QImage striped(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            striped.setPixel(x, y, x % 4 < 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) striped.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    for (const RedactionKind kind : {RedactionKind::blur, RedactionKind::pixelate}) {
        SCOPED_TRACE(kind == RedactionKind::blur ? "blur" : "pixelate");
        const QImage out =
            render(striped, {shapeAt("C", 0, 0, RedactionProps{kind, kSize, kSize, 0.55})});
        int steepest = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 12; x < 40; ++x) {
                steepest =
                    std::max(steepest, std::abs(qRed(out.pixel(x, y)) - qRed(out.pixel(x + 1, y))));
            }
        }
        EXPECT_LT(steepest, 24);
    }
}

TEST_F(AnnoShapeDrawingTest, CoversStayInsideTheirMark) {
    const QImage out =
        render(halves(), {shapeAt("B", 20, 0, RedactionProps{RedactionKind::blur, 20, 60, 1})});
    EXPECT_EQ(out.pixel(19, 30), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(40, 30), qRgb(255, 255, 255));
    EXPECT_NE(out.pixel(29, 30), qRgb(0, 0, 0));
}

TEST_F(AnnoShapeDrawingTest, PixelateMakesFlatBlocks) {
    // Density 0.55 gives blocks of 23.8: a 48 wide cover is 2 by 2 blocks of 24.
    const QImage out =
        render(ramp(), {shapeAt("P", 0, 0, RedactionProps{RedactionKind::pixelate, 48, 48, 0.55})});
    EXPECT_EQ(out.pixel(1, 1), out.pixel(22, 22));
    EXPECT_EQ(out.pixel(25, 25), out.pixel(46, 46));
    EXPECT_NE(out.pixel(22, 22), out.pixel(25, 25));
    EXPECT_EQ(out.pixel(50, 50), ramp().pixel(50, 50));

    const auto tiny = AnnoShapeDrawing::pixelatedImage(ramp().copy(0, 0, 10, 10), 0.55, 1);
    EXPECT_EQ(tiny->size(), QSize(1, 1));
    EXPECT_EQ(AnnoShapeDrawing::pixelatedImage(ramp(), 1.5, 1)->size(),
              AnnoShapeDrawing::pixelatedImage(ramp(), 1, 1)->size());
}

TEST_F(AnnoShapeDrawingTest, SpotlightDimsAroundMergedHoles) {
    const QImage white = [] {
        QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }();
    AnnoShape half = shapeAt("H1", 10, 10, HighlightProps{20, 20});
    half.opacity = 0.5;  // ignored: the hole is fully clear
    const QImage out = render(white, {half, shapeAt("H2", 20, 20, HighlightProps{20, 20})});
    const int dimmed = qRed(out.pixel(50, 5));
    EXPECT_NEAR(dimmed, 255 * 0.45, 2);
    EXPECT_EQ(out.pixel(15, 15), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(25, 25), qRgb(255, 255, 255));  // the overlap is one clear hole
    EXPECT_EQ(out.pixel(35, 35), qRgb(255, 255, 255));

    EXPECT_EQ(render(white, {rectangleAt("R", 100, 100, 5, 5)}),
              white);  // no highlight, no dimming
}

TEST_F(AnnoShapeDrawingTest, ElementMarksWithOpacityAndMarkerAlpha) {
    QImage white(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    const AnnotationSwatch red{"r", "R", 1, 0, 0, 1};
    const QImage marker = render(white, {shapeAt("M", 0, 0,
                                                 DrawProps{.points = {{10, 30}, {50, 30}},
                                                           .swatch = red,
                                                           .strokeWidth = 10,
                                                           .isMarker = true})});
    EXPECT_NEAR(qGreen(marker.pixel(30, 30)), 255 * 0.6, 2);
    EXPECT_EQ(qRed(marker.pixel(30, 30)), 255);

    AnnoShape half = shapeAt(
        "G", 10, 10, GeoProps{.w = 40, .h = 40, .swatch = red, .fill = AnnoFillStyle::solid});
    half.opacity = 0.5;
    EXPECT_NEAR(qGreen(render(white, {half}).pixel(30, 30)), 127.5, 2);
}

TEST_F(AnnoShapeDrawingTest, DottedLinesDrawRoundDots) {
    // 50 long and 4 wide: six dots about 10 apart, the first on the start point.
    QImage white(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    ArrowProps line;
    line.swatch = AnnotationSwatch{"k", "K", 0, 0, 0, 1};
    line.strokeWidth = 4;
    line.arrowheadEnd = Arrowhead::none;
    line.dash = DashStyle::dotted;
    const QImage out = render(white, {arrowAt("A", {5, 30}, {55, 30}, line)});
    for (const int x : {15, 25, 35, 45}) EXPECT_LT(qRed(out.pixel(x, 30)), 100) << x;
    for (const int x : {10, 20, 30, 40, 50}) EXPECT_EQ(out.pixel(x, 30), qRgb(255, 255, 255)) << x;
}

TEST_F(AnnoShapeDrawingTest, PassOrderAndHiddenMarks) {
    // A magnifier listed first still lies above a later cover; an arrow lies above both.
    const AnnotationSwatch green{"g", "G", 0, 1, 0, 1};
    ArrowProps arrow;
    arrow.swatch = green;
    arrow.strokeWidth = 6;
    arrow.arrowheadEnd = Arrowhead::none;
    const QImage out =
        render(halves(), {shapeAt("L", 0, 0, MagnifierProps{.w = 60, .h = 60, .zoom = 1}),
                          arrowAt("A", {0, 5}, {60, 5}, arrow),
                          shapeAt("B", 0, 0, RedactionProps{RedactionKind::blur, 60, 60, 1})});
    EXPECT_EQ(out.pixel(30, 5), qRgb(0, 255, 0));
    // The lens (zoom 1) shows the unblurred picture: sharp black just left of the middle.
    EXPECT_EQ(out.pixel(25, 30), qRgb(0, 0, 0));

    const QImage hidden = render(
        halves(), {shapeAt("B", 0, 0, RedactionProps{RedactionKind::blur, 60, 60, 1})}, {{"B"}});
    EXPECT_EQ(hidden, halves());
}

TEST_F(AnnoShapeDrawingTest, LensMagnifiesAroundItsCentre) {
    // Zoom 0.5 counts as 1: the lens shows what lies under it.
    const QImage flat =
        render(ramp(), {shapeAt("L", 10, 10, MagnifierProps{.w = 40, .h = 40, .zoom = 0.5})});
    EXPECT_EQ(flat.pixel(30, 30), ramp().pixel(30, 30));
    EXPECT_EQ(flat.pixel(24, 30), ramp().pixel(24, 30));
    // Zoom 2 shows the point 6 left of the centre 3 left of it.
    const QImage zoomed =
        render(ramp(), {shapeAt("L", 10, 10, MagnifierProps{.w = 40, .h = 40, .zoom = 2})});
    EXPECT_NEAR(qRed(zoomed.pixel(24, 30)), qRed(ramp().pixel(27, 30)), 6);
    // A lens reaching past the picture (here 40 wide on a 60 wide canvas) is white there.
    document.replaceContents({shapeAt("L", 30, 10, MagnifierProps{.w = 40, .h = 40, .zoom = 1})},
                             {});
    AnnoShapeDrawing::Target narrow = target(ramp());
    narrow.pageSize = QSizeF(40, kSize);
    QImage edge = ramp();
    QPainter painter(&edge);
    AnnoShapeDrawing::draw(document, painter, narrow);
    painter.end();
    EXPECT_EQ(edge.pixel(35, 30), ramp().pixel(35, 30));
    EXPECT_EQ(edge.pixel(55, 30), qRgb(255, 255, 255));
}

TEST_F(AnnoShapeDrawingTest, ACoverReachingPastThePictureLiesOnThePictureOnly) {
    // The picture at (20, 20) on a green backdrop; a cover from the black half across the
    // white half and 30 past the picture's lower right corner. The sampler reads what has been
    // drawn, as a saved picture's does, and the way the canvas's does: the picture alone.
    const QColor green(0, 200, 0);
    const auto fromCanvas = [](QImage& canvas) {
        return [&canvas](const QRectF& rect) -> std::optional<QImage> {
            const QRect pixels = rect.toAlignedRect() & canvas.rect();
            if (pixels.isEmpty()) return std::nullopt;
            return canvas.copy(pixels);
        };
    };
    const auto fromPicture = [](const QImage& picture) {
        return [picture](const QRectF& rect) -> std::optional<QImage> {
            const QRect pixels = rect.translated(-20, -20).toAlignedRect() & picture.rect();
            if (pixels.isEmpty()) return std::nullopt;
            return picture.copy(pixels);
        };
    };
    for (const RedactionKind kind : {RedactionKind::blur, RedactionKind::pixelate}) {
        for (const bool readsCanvas : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (kind == RedactionKind::blur ? "blur" : "pixelate")
                         << (readsCanvas ? " sampling the canvas" : " sampling the picture"));
            QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(green);
            QPainter painter(&canvas);
            painter.drawImage(20, 20, halves());
            AnnoShapeDrawing::Target t;
            t.pageSize = QSizeF(kSize, kSize);
            t.transform = QTransform::fromTranslate(20, 20);
            if (readsCanvas) {
                t.sample = fromCanvas(canvas);
            } else {
                t.sample = fromPicture(halves());
            }
            document.replaceContents({shapeAt("C", 20, 30, RedactionProps{kind, 60, 60, 0.55})},
                                     {});
            AnnoShapeDrawing::draw(document, painter, t);
            painter.end();
            // Past the picture's edges the backdrop shows as it was.
            EXPECT_EQ(canvas.pixel(85, 60), green.rgb());
            EXPECT_EQ(canvas.pixel(60, 85), green.rgb());
            EXPECT_EQ(canvas.pixel(95, 95), green.rgb());
            // On the picture the cover is opaque and made of the picture's pixels only: grey,
            // no green, across the black and white halves and down to its last row.
            for (const QPoint at :
                 {QPoint(45, 55), QPoint(55, 79), QPoint(79, 79), QPoint(41, 79)}) {
                const QRgb pixel = canvas.pixel(at);
                EXPECT_EQ(qAlpha(pixel), 255) << at.x() << "," << at.y();
                EXPECT_EQ(qGreen(pixel), qRed(pixel)) << at.x() << "," << at.y();
            }
            EXPECT_NE(canvas.pixel(48, 60), qRgb(0, 0, 0));  // covered: the halves' edge is gone
            EXPECT_NE(canvas.pixel(52, 60), qRgb(255, 255, 255));
        }
    }
}

TEST_F(AnnoShapeDrawingTest, WithoutPictureCoversAndLensesAreLeftOut) {
    QImage white(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    document.replaceContents(
        {shapeAt("B", 0, 0, RedactionProps{RedactionKind::blur, 60, 60, 1}),
         shapeAt("L", 0, 0, MagnifierProps{}),
         shapeAt("G", 0, 0, GeoProps{.w = 20, .h = 20, .fill = AnnoFillStyle::solid})},
        {});
    AnnoShapeDrawing::Target bare;
    bare.pageSize = QSizeF(kSize, kSize);
    QImage canvas = white.copy();
    QPainter painter(&canvas);
    AnnoShapeDrawing::draw(document, painter, bare);
    painter.end();
    EXPECT_GT(qRed(canvas.pixel(10, 10)), qGreen(canvas.pixel(10, 10)));  // the rectangle
    EXPECT_EQ(canvas.pixel(40, 40), qRgb(255, 255, 255));
}

TEST_F(AnnoShapeDrawingTest, PreviewCacheServesRedraws) {
    AnnoRedactionPreviewCache cache;
    const QImage picture = halves();
    cache.updateSource(picture, Box{0, 0, kSize, kSize});
    document.replaceContents({shapeAt("B", 0, 0, RedactionProps{RedactionKind::blur, 40, 40, 0.5})},
                             {});
    AnnoShapeDrawing::Target t = target(picture);
    t.redactionPreviewCache = &cache;
    QImage first = picture.copy();
    QImage second = picture.copy();
    for (QImage* canvas : {&first, &second}) {
        QPainter painter(canvas);
        AnnoShapeDrawing::draw(document, painter, t);
    }
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(cache.store().image("blur:0.5:0.0:0.0:40.0:40.0"));
}

TEST_F(AnnoShapeDrawingTest, BadgesAndTextlessCallouts) {
    QImage white(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    // The digits shrink as they grow longer: 0.54, 0.44, then 0.34 of the diameter.
    for (const auto& [value, fontSize] :
         {std::pair{7, 21.6}, {100, 17.6}, {1000, 13.6}, {-10, 17.6}}) {
        measurer->laidOut.clear();
        render(white, {shapeAt("N", 10, 10, NumberedProps{.value = value, .diameter = 40})});
        ASSERT_FALSE(measurer->laidOut.empty());
        EXPECT_EQ(measurer->laidOut.back().text, std::to_string(value));
        EXPECT_NEAR(measurer->laidOut.back().fontSize, fontSize, 1e-12);
    }

    const AnnotationSwatch navy{"n", "N", 0, 0, 0.5, 1};
    const QImage badge = render(
        white, {shapeAt("N", 10, 10, NumberedProps{.value = 7, .diameter = 40, .swatch = navy})});
    EXPECT_EQ(badge.pixel(30, 30),
              qRgb(255, 255, 255));  // the digit's box covers the centre, white on navy
    EXPECT_EQ(badge.pixel(30, 14), qRgb(0, 0, 128));  // badge colour between ring and digit

    const TextProps callout{.text = "ab", .swatch = navy, .fontSize = 20, .isCallout = true};
    const QImage withText = render(white, {shapeAt("C", 10, 10, callout)});
    const QImage textless = render(white, {shapeAt("C", 10, 10, callout)}, {}, {{"C"}});
    EXPECT_EQ(withText.pixel(16, 20), qRgb(255, 255, 255));  // a glyph of the fake font
    EXPECT_EQ(textless.pixel(16, 20), qRgb(0, 0, 128));      // only the bubble
}

}  // namespace
}  // namespace annotation
