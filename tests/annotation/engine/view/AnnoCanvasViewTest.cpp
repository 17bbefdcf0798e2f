#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <memory>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/ShapeFixtures.h"
#include "annotation/engine/view/AnnoCanvasHost.h"
#include "annotation/engine/view/AnnoCanvasView.h"
#include "support/QtTestApplication.h"

namespace annotation {
namespace {

const QColor kAccent(0x31, 0x82, 0xed);

bool near(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

int countPixels(const QImage& image, const std::function<bool(const QColor&)>& test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y))) ++n;
    return n;
}

bool opaque(const QColor& c) { return c.alpha() > 127; }
bool drawn(const QColor& c) { return c.alpha() > 0; }
bool handleWhite(const QColor& c) { return c.alpha() > 250 && near(c, Qt::white, 4); }
bool accent(const QColor& c) { return c.alpha() > 127 && near(c, kAccent, 40); }

// A page of 200 × 200 units shown at `zoom` from the view's origin; marks of opacity 0 leave
// only the chrome in the rendering.
class AnnoCanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ensureApplication(); }

    AnnoCanvasInputs inputs(double zoom = 1) {
        AnnoCanvasInputs in;
        in.editor = &editor;
        in.imageFrame = QRectF(0, 0, 200 * zoom, 200 * zoom);
        in.imageSize = QSizeF(200, 200);
        return in;
    }
    QImage render(AnnoCanvasView& view, QSize size = {400, 400}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.render(painter);
        return image;
    }
    static AnnoShape invisible(AnnoShape shape) {
        shape.opacity = 0;
        return shape;
    }
    static AnnoSurfaceMapping identityMapping() {
        return {[](const Vec& p) -> std::optional<Vec> { return p; }};
    }

    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoEditor editor{*metrics};
};

TEST_F(AnnoCanvasViewTest, ClicksPassThroughTheCanvasToTheHost) {
    AnnoCanvasHost host(editor);
    host.resize(300, 300);
    host.setPicture(QImage(200, 200, QImage::Format_RGB32));
    editor.document().addShape(rectangleAt("r", 20, 20, 100, 100));
    host.refresh();
    EXPECT_TRUE(host.canvas()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(host.childAt(QPoint(70, 70)), nullptr);  // not over the mark, not anywhere
    EXPECT_EQ(host.childAt(QPoint(250, 250)), nullptr);

    // A click reaches the editor through the host: the rectangle tool leaves a new mark.
    editor.setTool(AnnotationTool::rectangle);
    const QPointF at(160, 160);
    QMouseEvent press(QEvent::MouseButtonPress, at, host.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, host.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&host, &press);
    QApplication::sendEvent(&host, &release);
    EXPECT_EQ(editor.document().shapes().size(), 2u);
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
}

TEST_F(AnnoCanvasViewTest, AnEditorOutlivesItsHostAndCanvas) {
    editor.document().addShape(shapeAt("t", 10, 10, TextProps{.text = "Hi"}));
    {
        AnnoCanvasHost host(editor);
        host.resize(200, 200);
        host.setPicture(QImage(200, 200, QImage::Format_RGB32));
        editor.beginTextEditing({"t"});
        ASSERT_NE(host.canvas()->textOverlay(), nullptr);
    }
    // Neither the change callback nor the text observer reaches the views that went.
    editor.setText("Hello", {"t"});
    editor.endTextEditing();
    editor.undo();
    EXPECT_EQ(editor.document().shape({"t"})->as<TextProps>()->text, "Hi");
}

TEST_F(AnnoCanvasViewTest, ApplyingWritesTheViewportAndTheMapping) {
    AnnoCanvasView view;
    AnnoCanvasInputs in = inputs(2);
    in.surfaceMapping = identityMapping();
    view.apply(in);
    EXPECT_EQ(editor.viewport(),
              (AnnoViewport{.imageFrame = {0, 0, 400, 400}, .imageWidth = 200, .imageHeight = 200}));
    EXPECT_TRUE(editor.surfaceMapping().has_value());
    view.apply(inputs(2));
    EXPECT_FALSE(editor.surfaceMapping().has_value());
}

TEST_F(AnnoCanvasViewTest, ACanvasSurfaceViewWithoutMappingDrawsNothing) {
    editor.document().addShape(rectangleAt("r", 20, 20, 100, 100, 6));
    AnnoCanvasView all;
    all.apply(inputs());
    EXPECT_GT(countPixels(render(all), opaque), 100);

    AnnoCanvasView canvasOnly;
    AnnoCanvasInputs in = inputs();
    in.surface = AnnoShapeLayer::canvas;
    canvasOnly.apply(in);
    EXPECT_EQ(countPixels(render(canvasOnly), drawn), 0);

    AnnoCanvasView noFrame;  // a page of no width: the pass draws nothing
    in = inputs();
    in.imageSize = QSizeF(0, 200);
    noFrame.apply(in);
    EXPECT_EQ(countPixels(render(noFrame), drawn), 0);
}

TEST_F(AnnoCanvasViewTest, MarksOnBothSurfacesGetOutlinesAndNoHandles) {
    AnnoShape onPicture = invisible(rectangleAt("p", 20, 20, 60, 60));
    AnnoShape onCanvas = invisible(rectangleAt("c", 120, 120, 60, 60));
    onCanvas.layer = AnnoShapeLayer::canvas;
    editor.document().addShape(onPicture);
    editor.document().addShape(onCanvas);
    editor.setTool(AnnotationTool::select);
    editor.setSelectedIds({{"p"}, {"c"}});

    for (const auto surface : {AnnoShapeLayer::picture, AnnoShapeLayer::canvas}) {
        AnnoCanvasView view;
        AnnoCanvasInputs in = inputs();
        in.surface = surface;
        in.surfaceMapping = identityMapping();
        view.apply(in);
        const QImage image = render(view);
        EXPECT_GT(countPixels(image, accent), 100);
        EXPECT_EQ(countPixels(image, handleWhite), 0);
        // Only its own mark's outline: nothing over the other surface's mark.
        const QRect other = surface == AnnoShapeLayer::picture ? QRect(110, 110, 80, 80)
                                                               : QRect(10, 10, 80, 80);
        EXPECT_EQ(countPixels(image.copy(other), drawn), 0);
    }
    AnnoCanvasView noSurface;
    AnnoCanvasInputs in = inputs();
    in.surfaceMapping = identityMapping();
    noSurface.apply(in);
    EXPECT_EQ(countPixels(render(noSurface), drawn), 0);
}

TEST_F(AnnoCanvasViewTest, SelectionSquaresAreEightViewPointsAtEveryZoom) {
    editor.document().addShape(invisible(rectangleAt("r", 50, 50, 60, 40)));
    editor.setTool(AnnotationTool::select);
    editor.setSelectedIds({{"r"}});
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        AnnoCanvasView view;
        view.apply(inputs(zoom));
        const QImage image = render(view, {500, 500});
        const auto bounds = editor.selectionBounds(editor.selectedShapes());
        ASSERT_TRUE(bounds);
        const Vec topLeft = bounds->transform.apply(Vec{bounds->box.x, bounds->box.y, 1});
        const QPointF corner = view.pageToView().map(QPointF(topLeft.x, topLeft.y));
        // A row through the square below the box's top edge: the square and its 1.5 edge.
        const int row = static_cast<int>(std::floor(corner.y())) + 2;
        int first = -1, last = -1;
        for (int x = 0; x < corner.x() + 20; ++x) {  // short of the next square
            if (!opaque(image.pixelColor(x, row))) continue;
            if (first < 0) first = x;
            last = x;
        }
        ASSERT_GE(first, 0);

        EXPECT_NEAR(last - first + 1, 9.5, 1.0);
        EXPECT_TRUE(handleWhite(image.pixelColor(static_cast<int>(corner.x()) + 1, row)));
    }
}

// Each rotate handle shows where a press finds it: a white disc ringed in the accent, also on a
// turned mark.
TEST_F(AnnoCanvasViewTest, TheRotateHandlesShowWhereAPressFindsThem) {
    for (const double rotation : {0.0, 0.5}) {
        SCOPED_TRACE(rotation);
        AnnoShape box = invisible(rectangleAt("r", 60, 70, 80, 50));
        box.rotation = rotation;
        editor.document().replaceContents({box}, {});
        editor.setTool(AnnotationTool::select);
        editor.setSelectedIds({{"r"}});
        AnnoCanvasView view;
        view.apply(inputs());
        const QImage image = render(view);
        int rotateHandles = 0;
        for (const auto& [handle, at] : editor.handlePositions()) {
            if (handle.kind != AnnoSelectionHandle::Kind::rotate) continue;
            ++rotateHandles;
            const QPoint centre(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
            EXPECT_TRUE(handleWhite(image.pixelColor(centre))) << at.x << ", " << at.y;
            EXPECT_EQ(editor.handle(at), handle) << "the disc is where the press finds the handle";
            int ring = 0;
            for (int dx = -5; dx <= 5; ++dx)
                for (int dy = -5; dy <= 5; ++dy)
                    if (accent(image.pixelColor(centre + QPoint(dx, dy)))) ++ring;
            EXPECT_GT(ring, 8) << "ringed in the accent";
        }
        EXPECT_EQ(rotateHandles, 4);
    }
}

TEST_F(AnnoCanvasViewTest, ALoneArrowShowsItsThreeHandlesInsteadOfTheBox) {
    editor.document().addShape(invisible(arrowAt("a", {20, 100, 1}, {180, 100, 1})));
    editor.setTool(AnnotationTool::select);
    editor.setSelectedIds({{"a"}});
    AnnoCanvasView view;
    view.apply(inputs());
    const QImage image = render(view);
    const auto info = editor.document().arrowInfo({"a"});
    ASSERT_TRUE(info);
    for (const Vec& p : {info->start.handle, info->middle, info->end.handle})
        EXPECT_TRUE(handleWhite(image.pixelColor(static_cast<int>(p.x), static_cast<int>(p.y))))
            << p.x << "," << p.y;

    // Selected with another mark, the arrow gets the box and its four squares.
    editor.document().addShape(invisible(rectangleAt("r", 60, 20, 40, 40)));
    editor.setSelectedIds({{"a"}, {"r"}});
    view.update();
    EXPECT_FALSE(handleWhite(render(view).pixelColor(static_cast<int>(info->middle.x),
                                                     static_cast<int>(info->middle.y))));
}

TEST_F(AnnoCanvasViewTest, TheSamplerCropsThePictureUnderAViewRectangle) {
    QImage source(200, 100, QImage::Format_RGB32);
    source.fill(Qt::blue);
    source.setPixelColor(20, 10, Qt::red);
    AnnoCanvasView view;
    AnnoCanvasInputs in = inputs();
    in.sourceImage = source;
    in.imageFrame = QRectF(10, 20, 400, 200);  // two view points per pixel
    view.apply(in);
    const auto crop = view.sample(QRectF(50, 40, 21, 11));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->size(), QSize(11, 6));  // (20, 10, 10.5, 5.5) grown to whole pixels
    EXPECT_EQ(crop->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(view.sample(QRectF(500, 40, 20, 20)), std::nullopt);  // off the picture
    EXPECT_EQ(view.sample(QRectF(50, 40, 0.5, 0)), std::nullopt);   // under one pixel
    in.sourceImage.reset();
    view.apply(in);
    EXPECT_EQ(view.sample(QRectF(50, 40, 21, 11)), std::nullopt);
}

TEST(AnnoCanvasHostTest, PressesCountWithinTheIntervalAndFiveViewPoints) {
    struct Case {
        QPointF at;
        qint64 elapsed;
        int expected;
    };
    ClickCounter counter;
    const Case cases[] = {{{10, 10}, -1, 1},   {{12, 13}, 100, 2},  {{14, 14}, 100, 3},
                          {{20, 14}, 100, 1},  {{21, 14}, 500, 1},  {{21, 14}, 400, 2},
                          {{21, 19}, 100, 3}};
    for (const Case& c : cases) EXPECT_EQ(counter.press(c.at, c.elapsed, 400), c.expected);
}

TEST(AnnoCanvasHostTest, PointerInfoReadsThePagePointAndCtrlAsCommand) {
    const PointerInfo info =
        pointerInfo({50, 70}, Qt::ControlModifier | Qt::ShiftModifier, {10, 20, 400, 200}, 2, 2);
    EXPECT_EQ(info.screenPoint, (Vec{50, 70, 1}));
    EXPECT_EQ(info.pagePoint, (Vec{20, 25, 1}));
    EXPECT_EQ(info.picturePagePoint, (Vec{20, 25, 1}));
    EXPECT_EQ(info.canvasPagePoint, (Vec{20, 25, 1}));
    EXPECT_TRUE(info.command);
    EXPECT_TRUE(info.shift);
    EXPECT_FALSE(info.alt);
    EXPECT_EQ(info.clickCount, 2);
}

}  // namespace
}  // namespace annotation
