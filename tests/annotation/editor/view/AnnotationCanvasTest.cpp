#include "annotation/editor/view/AnnotationCanvas.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QGraphicsTextItem>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "AnnotationCanvasFixture.h"
#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/look/WindowFrames.h"
#include "annotation/editor/view/AnnotationCropOverlay.h"
#include "annotation/editor/view/AnnotationLoadFailureView.h"
#include "annotation/editor/view/CanvasDotGrid.h"
#include "annotation/editor/view/CanvasLookLayers.h"
#include "annotation/engine/ShapeProps.h"
#include "annotation/engine/view/AnnoCanvasView.h"
#include "annotation/engine/view/AnnoTextEditorOverlay.h"
#include "ui/widgets/EditorChrome.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "support/QtTestApplication.h"

namespace annotation {
namespace {

using std::chrono::seconds;

// A widget can't be shown in perspective: the canvas draws the text being edited through the
// tilt, and a click where a letter shows puts the caret there.
TEST_F(AnnotationCanvasTest, TextEditedOnATiltedCardIsDrawnInTheCardsPerspective) {
    m_model->setBackgroundSettings(isoLeftLook());
    AnnotationCanvas& canvas = makeCanvas();
    m_model->engine().document().addShape(
        AnnoShape{.id = {"t"},
                  .x = 60,
                  .y = 100,
                  .opacity = 1,
                  .kind = TextProps{.text = "ABCDEF", .swatch = {"g", "G", 0, 0.8, 0, 1}}});
    m_model->selectTool(AnnotationTool::select);
    m_model->engine().beginTextEditing({"t"});
    canvas.refresh();
    const CanvasPass& pass = canvas.pass();
    ASSERT_TRUE(pass.tilted);
    AnnoTextEditorOverlay* editor = canvas.marks()->textOverlay();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isDrawnByHost());

    // Every green pixel lies in the text box as the tilt shows it, and there are many.
    const AnnotationHomography& forward = pass.projection.forward;
    const auto project = [&](const QPolygonF& flat) {
        QPolygonF shown;
        for (const QPointF& p : flat) shown << forward.map(p);
        return shown;
    };
    const QPolygonF box = project(QPolygonF(editor->frameRect().adjusted(-3, -3, 3, 3)));
    const QPolygonF flatBox(editor->frameRect());
    const QImage image = shot();
    int inside = 0, outside = 0, onFlatBoxOnly = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (!(qGreen(p) > 120 && qRed(p) < 90 && qBlue(p) < 90)) continue;
            const QPointF at(x + 0.5, y + 0.5);
            (box.containsPoint(at, Qt::OddEvenFill) ? inside : outside)++;
            if (!box.containsPoint(at, Qt::OddEvenFill) && flatBox.containsPoint(at, Qt::OddEvenFill))
                ++onFlatBoxOnly;
        }
    }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(onFlatBoxOnly, 0);

    // A click between C and D, where the tilt shows that spot, puts the caret there; the caret
    // the canvas draws lies under the pointer.
    const QTextBlock block = editor->textItem()->document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const QPointF local = block.layout()->position() +
                          QPointF(line.cursorToX(3), line.y() + line.height() / 2);
    const QPointF spot = forward.map(editor->textItem()->sceneTransform().map(local));
    mouse(QEvent::MouseButtonPress, spot, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, spot, Qt::NoButton);
    canvas.refresh();
    ASSERT_EQ(canvas.marks()->textOverlay(), editor);
    EXPECT_EQ(editor->textItem()->textCursor().position(), 3);
    const QRectF caret = project(editor->caretOutline()).boundingRect();
    EXPECT_NEAR(caret.center().x(), spot.x(), 3);
    EXPECT_NEAR(caret.center().y(), spot.y(), 3);
}

// While Motion previews, the canvas shows the Motion look and its titles and fade over the
// canvas frame; the still look comes back when the preview ends.
TEST_F(AnnotationCanvasTest, AMotionPreviewShowsItsLookAndItsOverlay) {
    m_model->setBackgroundSettings(solidLook());
    AnnotationCanvas& canvas = makeCanvas();
    const auto colourAt = [&](QPointF at) { return shot().pixel(at.toPoint()); };
    const QRectF frame = canvas.pass().canvasFrame;
    const QPointF backdrop = frame.topLeft() + QPointF(4, 4);
    const QPointF floor = frame.topLeft() - QPointF(4, 4);
    ASSERT_TRUE(QRectF(canvas.rect()).contains(floor));
    AnnotationBackgroundSettings motionLook = solidLook();
    motionLook.style = AnnotationBackgroundStyle::solid({.id = "r", .title = "R", .red = 1});
    m_model->setMotionPreviewSettings(motionLook);
    EXPECT_TRUE(near(colourAt(backdrop), QColor(255, 0, 0)));

    m_model->setMotionOverlay(motion::MotionOverlayFrame{.fade = 1});
    EXPECT_EQ(colourAt(backdrop), qRgb(0, 0, 0));
    EXPECT_EQ(colourAt(canvas.pass().canvasFrame.center()), qRgb(0, 0, 0));
    EXPECT_FALSE(near(colourAt(floor), Qt::black));  // only the canvas frame darkens

    m_model->setMotionOverlay(std::nullopt);
    m_model->setMotionPreviewSettings(std::nullopt);
    EXPECT_TRUE(near(colourAt(backdrop), QColor(0, 0, 153)));
}

TEST_F(AnnotationCanvasTest, TheSceneSettlesOnceAfterAPause) {
    AnnotationCanvas& canvas = makeCanvas({400, 300});
    for (int i = 0; i < 5; ++i) {
        m_model->setBackgroundSettings(bleedLook(10 + i));
        m_clock.advance(0.1);
    }
    EXPECT_EQ(m_poster.pendingCount(), 0);
    EXPECT_FALSE(canvas.settledScene());
    m_clock.advance(0.1);
    EXPECT_EQ(m_clock.pendingCount(), 0);
    ASSERT_TRUE(deliverRender());
    ASSERT_TRUE(canvas.settledScene());
    EXPECT_EQ(canvas.settledScene()->key.settings.progressiveBlur.strength, 14);
    EXPECT_TRUE(canvas.pass().showsSettledImage);
    EXPECT_EQ(canvas.settledScene()->image.devicePixelRatio(), canvas.displayScale());

    // Selecting a mark clears it at once.
    m_model->engine().document().addShape(filledBox("box", 10, 10, 50, 50));
    m_model->engine().setSelectedIds({AnnoShapeID{"box"}});
    canvas.refresh();
    EXPECT_FALSE(canvas.settledScene());
    EXPECT_FALSE(canvas.pass().settleKey.isEligible);

    // Closing while a render runs drops its result.
    m_model->engine().setSelectedIds({});
    canvas.refresh();
    m_clock.advance(0.2);
    canvas.hide();
    m_worker.sync([] {});
    m_poster.drain();
    EXPECT_FALSE(canvas.settledScene());
    EXPECT_FALSE(canvas.progressivelyBlurredImage());
}

TEST_F(AnnotationCanvasTest, TheClippedBlurReplacesThePictureForItsOwnPicture) {
    AnnotationBackgroundSettings look = bleedLook();
    look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
    m_model->setBackgroundSettings(look);
    AnnotationCanvas& canvas = makeCanvas();
    m_clock.advance(0.012);
    ASSERT_TRUE(deliverRender());
    EXPECT_TRUE(canvas.progressivelyBlurredImage());
    EXPECT_TRUE(canvas.pass().showsBlurredImage);

    look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::bleed;
    m_model->setBackgroundSettings(look);
    EXPECT_FALSE(canvas.progressivelyBlurredImage());
}

TEST_F(AnnotationCanvasTest, BleedCopiesUseThirdsOfTheRadius) {
    const double radius = canvasBleedBlurRadius({400, 300}, 18);
    EXPECT_NEAR(radius, 5.4, 1e-12);
    EXPECT_NEAR(radius / 3, 1.8, 1e-12);
    EXPECT_NEAR(2 * radius / 3, 3.6, 1e-12);
    EXPECT_EQ(canvasBleedBlurRadius({10, 10}, 18), 0.5);
}

TEST_F(AnnotationCanvasTest, LookLayersFollowTheLookAndTheMode) {
    AnnotationBackgroundSettings tilted = solidLook();
    tilted.camera.tiltXDegrees = 14;
    tilted.camera.rotationYDegrees = -20;
    m_model->setBackgroundSettings(tilted);
    AnnotationCanvas& canvas = makeCanvas();
    const auto shadowOf = [&](bool cropping) {
        const CanvasPass& pass = canvas.pass();
        return canvasTiltShadow(pass.effectiveSettings, pass.frameGeometry, pass.projection,
                                pass.canvasFrame, cropping);
    };
    EXPECT_TRUE(shadowOf(false));
    EXPECT_FALSE(shadowOf(true));  // cropping hides it
    EXPECT_EQ(canvasBackdrop(canvas.pass().effectiveSettings, canvas.pass().frameGeometry),
              CanvasBackdrop::pictureShadow);

    m_model->setBackgroundSettings(AnnotationBackgroundSettings{});
    EXPECT_FALSE(shadowOf(false));
    EXPECT_EQ(canvasBackdrop(canvas.pass().effectiveSettings, canvas.pass().frameGeometry),
              CanvasBackdrop::none);
}

TEST_F(AnnotationCanvasTest, AWindowFrameDrawsItsBarInTheToneOfADarkPicture) {
    // A dark picture: the automatic tone takes the dark bar.
    m_model->reset();
    QImage dark(400, 300, QImage::Format_RGB32);
    dark.fill(QColor(20, 20, 24));
    const auto path = root() / "in" / "dark.png";
    dark.save(QString::fromStdString(path.string()));
    m_model->load(m_history->addScreenshot(path).value());
    AnnotationBackgroundSettings look = solidLook();
    look.windowFrame = AnnotationWindowFrame::window;
    look.windowFrameTone = AnnotationWindowFrameTone::automatic;
    m_model->setBackgroundSettings(look);
    AnnotationCanvas& canvas = makeCanvas();

    QImage shot(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&shot);
        canvas.render(painter);
    }
    const QRectF bar = canvas.pass().frameGeometry.barRect;
    ASSERT_FALSE(bar.isNull());
    const QColor fill = shot.pixelColor(QPointF(bar.right() - 10, bar.center().y()).toPoint());
    EXPECT_NEAR(fill.redF(), 0.17, 0.02);
    EXPECT_NEAR(fill.blueF(), 0.19, 0.02);
    const auto lights = trafficLightRects(bar, bar.height() / 28);
    const QColor red = shot.pixelColor(lights[0].center().toPoint());
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 140);
    EXPECT_NEAR(lights[1].center().x() - lights[0].center().x(), 20 * bar.height() / 28, 1e-9);
}

TEST_F(AnnotationCanvasTest, TheCropOverlayMovesTheRectangleWithinThePicture) {
    AnnotationCanvas& canvas = makeCanvas();
    m_model->beginCrop();
    AnnotationCropOverlay* overlay = canvas.cropOverlay();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(canvas.pass().viewport.layout->fitInsets, QSizeF(70, 54));
    m_model->setCropAspect(CropAspectRatio::square);
    const QRectF crop = m_model->cropRect();
    ASSERT_LT(crop.width(), 1);
    const QRectF shown = overlay->cropRectInView();
    // A preset shows only the corners.
    EXPECT_NE(overlay->handleAt(cropHandlePosition(CropHandle::top, shown)),
              std::optional(CropHandle::top));
    EXPECT_EQ(overlay->handleAt(cropHandlePosition(CropHandle::topLeft, shown)),
              std::optional(CropHandle::topLeft));

    const QPointF start = shown.center();
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, overlay);
    mouse(QEvent::MouseMove, start - QPointF(2000, 0), Qt::LeftButton, overlay);
    mouse(QEvent::MouseButtonRelease, start - QPointF(2000, 0), Qt::NoButton, overlay);
    EXPECT_EQ(m_model->cropRect().x(), 0);
    EXPECT_NEAR(m_model->cropRect().width(), crop.width(), 1e-12);

    // A corner drag resizes through the model.
    const QPointF corner = cropHandlePosition(CropHandle::bottomRight, overlay->cropRectInView());
    mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton, overlay);
    mouse(QEvent::MouseMove, corner - QPointF(60, 60), Qt::LeftButton, overlay);
    mouse(QEvent::MouseButtonRelease, corner - QPointF(60, 60), Qt::NoButton, overlay);
    EXPECT_LT(m_model->cropRect().width(), crop.width());
}

// The grain of the look lies over the loading placeholder as over any backdrop.
TEST_F(AnnotationCanvasTest, AWallpaperThatCantBeReadEndsInTheFailedState) {
    const auto bad = root() / "in" / "broken.jpg";
    std::ofstream(bad) << "not a picture";
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::customWallpaper({bad});
    look.backdropGrain = 1;
    m_model->setBackgroundSettings(look);
    AnnotationCanvas& canvas = makeCanvas();
    QImage shot(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&shot);
        canvas.render(painter);
    }
    EXPECT_EQ(canvas.stageFill().wallpaperState(),
              AnnotationBackgroundStageFill::WallpaperState::loading);
    const QPoint corner = canvas.pass().canvasFrame.topLeft().toPoint() + QPoint(2, 2);
    std::set<QRgb> shades;
    for (int x = 0; x < 48; ++x) shades.insert(shot.pixel(corner + QPoint(x, 0)));
    EXPECT_GT(shades.size(), 4u) << "a flat placeholder, without its grain";
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        m_poster.drain();
        return canvas.stageFill().wallpaperState() ==
               AnnotationBackgroundStageFill::WallpaperState::failed;
    }));
}

// The preview loads again when the wallpaper's file changes under the same path; while it
// loads a spinner turns, or stands still when motion is reduced.
TEST_F(AnnotationCanvasTest, AWallpaperLoadsAgainWhenItsFileChanges) {
    const auto file = root() / "in" / "wall.png";
    const auto write = [&](QColor colour, int age) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
        // Another time than the last version, whatever the clock's resolution.
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(age));
    };
    write(Qt::red, 0);
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::customWallpaper({file});
    m_model->setBackgroundSettings(look);
    AnnotationCanvas& canvas = makeCanvas();
    const QPointF backdrop = canvas.pass().canvasFrame.topLeft() + QPointF(4, 4);
    using State = AnnotationBackgroundStageFill::WallpaperState;
    const auto shownIn = [&](QColor colour) {
        return testing_support::processEventsUntil([&] {
            m_poster.drain();
            return canvas.stageFill().wallpaperState() == State::shown &&
                   near(shot().pixel(backdrop.toPoint()), colour);
        });
    };

    shot();
    EXPECT_EQ(canvas.stageFill().wallpaperState(), State::loading);
    EXPECT_TRUE(canvas.stageFill().isSpinnerTurning());
    ASSERT_TRUE(shownIn(QColor(Qt::red))) << "the wallpaper never showed";
    EXPECT_FALSE(canvas.stageFill().isSpinnerTurning());

    write(Qt::blue, 10);
    shot();
    EXPECT_EQ(canvas.stageFill().wallpaperState(), State::loading);
    ASSERT_TRUE(shownIn(QColor(Qt::blue))) << "the changed file never showed";

    ui::setEditorReduceMotion(true);
    write(Qt::green, 20);
    shot();
    EXPECT_EQ(canvas.stageFill().wallpaperState(), State::loading);
    EXPECT_FALSE(canvas.stageFill().isSpinnerTurning());
    ui::setEditorReduceMotion(false);
    ASSERT_TRUE(shownIn(QColor(Qt::green)));
}

// How many pixels of `a` and `b` (the same size) differ by more than `tolerance` in a channel.
double differingShare(const QImage& a, const QImage& b, int tolerance = 48) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance) {
                ++differing;
            }
        }
    }
    return static_cast<double>(differing) / std::max(1, x.width() * x.height());
}

struct CropLookCase {
    const char* name;
    AnnotationBackgroundSettings look;
};

class CropAndSaveTest : public AnnotationCanvasTest, public testing::WithParamInterface<CropLookCase> {};

TEST_P(CropAndSaveTest, TheSavedPictureIsWhatTheCanvasShowsAfterACrop) {
    // A picture of four coloured quarters, so that a lens shows what lies under it.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QPainter(&picture).fillRect(0, 0, 200, 150, QColor(240, 200, 40));
    QPainter(&picture).fillRect(100, 40, 60, 60, QColor(20, 160, 60));
    const auto file = root() / "in" / "quarters.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    m_model->load(m_history->addScreenshot(file).value());
    m_model->setBackgroundSettings(GetParam().look);

    // A box, a lens and a blur reaching past the crop's right edge, and a box wholly outside
    // it. With a look the box's part past the edge stands on the backdrop, flat or tilted.
    const AnnoShape lens{.id = {"lens"}, .x = 90, .y = 30, .opacity = 1, .kind = MagnifierProps{.w = 80, .h = 80}};
    const AnnoShape blur{
        .id = {"blur"},
        .x = 120,
        .y = 120,
        .opacity = 1,
        .kind = RedactionProps{.kind = RedactionKind::blur, .w = 140, .h = 60, .density = 0.55}};
    m_model->engine().replaceDocument(
        {filledBox("box", 150, 100, 200, 30), lens, blur, filledBox("beyond", 300, 200, 60, 60)},
        {});
    m_model->beginCrop();
    m_model->setCropRect({0, 0, 0.5, 0.5});
    m_model->applyCrop();
    ASSERT_EQ(m_model->imageSize(), QSizeF(200, 150));

    AnnotationCanvas& canvas = makeCanvas();
    const QImage shown = shot();
    const auto saved = saveAndWait();
    ASSERT_TRUE(saved && *saved);
    const QImage file_ = QImage(QString::fromStdString((*saved)->string()));
    ASSERT_FALSE(file_.isNull());

    // What is saved is the picture alone without a look, and the whole scene with one.
    const QRect area = (GetParam().look.hasEffects() ? canvas.pass().canvasFrame : canvas.imageFrame()).toRect();
    ASSERT_NEAR(static_cast<double>(file_.width()) / file_.height(),
                static_cast<double>(area.width()) / area.height(), 0.02);
    const QImage savedInView = file_.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(differingShare(shown.copy(area), savedInView), 0.02);

    // Beyond that the marks leave the canvas as it is without them.
    m_model->engine().replaceDocument({}, {});
    QImage unmarked = shot();
    // So does the blur where it reaches past the picture (below the box): a cover lies on the
    // picture only. (Measured on the flat picture; a tilt moves it.)
    if (!GetParam().look.camera.isActive()) {
        const QRectF frame = canvas.imageFrame();
        const double k = frame.width() / 200;
        const QRect pastTheEdge =
            QRectF(frame.right() + 2, frame.top() + 133 * k, 56 * k, 15 * k).toRect();
        EXPECT_EQ(differingShare(shown.copy(pastTheEdge), unmarked.copy(pastTheEdge), 8), 0);
    }
    QImage outside = shown;
    QPainter(&outside).fillRect(area.adjusted(-2, -2, 2, 2), Qt::black);
    QPainter(&unmarked).fillRect(area.adjusted(-2, -2, 2, 2), Qt::black);
    EXPECT_EQ(differingShare(outside, unmarked, 8), 0);
}

INSTANTIATE_TEST_SUITE_P(Canvas, CropAndSaveTest,
                         testing::Values(CropLookCase{"Bare", AnnotationBackgroundSettings{}},
                                         CropLookCase{"SolidBackdrop", solidLook()},
                                         CropLookCase{"Tilted", isoLeftLook()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line of thin dark strokes blurred whole, then cut through by a crop from the top: the
// picture's new top row holds the strokes' tops, and the canvas shows none of them there, at
// canvas sizes that put the picture's edge between device pixels, bare, on a backdrop and in
// a window frame. Along that row a blur is smooth: a stroke showing through stands out.
TEST_F(AnnotationCanvasTest, ACoverCutByACropShowsNothingOfWhatItCoversAtTheEdge) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(230, 230, 230));
    {
        QPainter strokes(&picture);
        for (int x = 60; x < 340; x += 8) strokes.fillRect(x, 8, 1, 26, QColor(20, 20, 20));
    }
    const auto file = root() / "in" / "line.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    const std::filesystem::path line = m_history->addScreenshot(file).value();

    AnnotationBackgroundSettings framed = solidLook();
    framed.windowFrame = AnnotationWindowFrame::window;
    const struct {
        const char* name;
        AnnotationBackgroundSettings look;
    } looks[] = {{"bare", {}}, {"backdrop", solidLook()}, {"window frame", framed}};
    for (const auto& look : looks) {
        m_canvas.reset();
        m_model = makeModel();
        m_model->load(line);
        m_model->setBackgroundSettings(look.look);
        const AnnoShape blur{.id = {"blur"}, .x = 40, .y = 0, .opacity = 1,
                             .kind = RedactionProps{.kind = RedactionKind::blur, .w = 320, .h = 44, .density = 0.55}};
        m_model->engine().replaceDocument({blur}, {});
        m_model->beginCrop();
        m_model->setCropRect({0, 19.0 / 300, 1, 281.0 / 300});
        m_model->applyCrop();
        ASSERT_EQ(m_model->imageSize(), QSizeF(400, 281));
        for (const QSize size : {QSize(800, 600), QSize(777, 533), QSize(1013, 707)}) {
            SCOPED_TRACE(std::string(look.name) + " " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            AnnotationCanvas& canvas = makeCanvas(size);
            canvas.setDrawsFloor(false);
            const QImage shown = shot().convertToFormat(QImage::Format_ARGB32);
            const QRectF frame = canvas.imageFrame();
            // The rows the picture's top edge touches, the strokes' span along them.
            const int left = int(std::ceil(viewPoint({64, 0}).x()));
            const int right = int(std::floor(viewPoint({336, 0}).x()));
            for (int row = int(std::floor(frame.top())); row <= int(std::floor(frame.top())) + 1; ++row) {
                int lightest = 0;
                int darkest = 255;
                for (int x = left; x <= right; ++x) {
                    const QRgb pixel = shown.pixel(x, row);
                    if (qAlpha(pixel) < 128) continue;  // the edge row mostly outside the picture
                    lightest = std::max(lightest, qGray(pixel));
                    darkest = std::min(darkest, qGray(pixel));
                }
                EXPECT_LE(lightest - darkest, 12) << "row " << row << " of a picture from " << frame.top();
            }
        }
    }
}

TEST_F(AnnotationCanvasTest, ASpotlightDimsThePictureWithinItsRoundedCorners) {
    AnnotationBackgroundSettings rounded = solidLook();
    rounded.cornerRadius = 0.2;
    rounded.shadow = 0;
    m_model->setBackgroundSettings(rounded);
    AnnotationCanvas& canvas = makeCanvas();
    const QImage plain = shot();
    m_model->engine().replaceDocument(
        {AnnoShape{.id = {"spot"}, .x = 150, .y = 100, .opacity = 1, .kind = HighlightProps{.w = 100, .h = 100}}}, {});
    const QImage spotlit = shot();
    // Just inside the corner of the picture's box, outside its rounding: the backdrop.
    const QPoint corner = (canvas.imageFrame().topLeft() + QPointF(3, 3)).toPoint();
    EXPECT_EQ(QColor(spotlit.pixel(corner)), QColor(plain.pixel(corner)));
    // The picture itself is dimmed.
    const QPoint inside = canvas.imageFrame().center().toPoint() + QPoint(0, canvas.imageFrame().height() * 0.4);
    EXPECT_LT(qGray(spotlit.pixel(inside)), qGray(plain.pixel(inside)) - 40);
}

// The centre of the pixels that `ink` picks, and how many there are.
std::pair<QPointF, int> inkCentre(const QImage& image, const std::function<bool(QRgb)>& ink) {
    QPointF sum;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!ink(image.pixel(x, y))) continue;
            sum += QPointF(x, y);
            ++count;
        }
    }
    return {count ? sum / count : QPointF(), count};
}

struct EditedTextCase {
    const char* name;
    TextProps props;
    bool (*ink)(QRgb);
};

const EditedTextCase kEditedTextCases[] = {
    {"Text", TextProps{.text = "Edited words", .swatch = {"g", "G", 0, 0.8, 0, 1}, .fontSize = 40},
     [](QRgb p) { return qGreen(p) > 120 && qRed(p) < 90 && qBlue(p) < 90; }},
    // Black ink on a yellow bubble.
    {"Callout", TextProps{.text = "Edited words", .swatch = {"y", "Y", 1, 0.9, 0, 1}, .fontSize = 40, .isCallout = true},
     [](QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; }},
};

class EditedTextTest : public AnnotationCanvasTest, public testing::WithParamInterface<EditedTextCase> {};

TEST_P(EditedTextTest, TextStaysWhereItWasTypedWhenEditingEnds) {
    makeCanvas();
    m_model->engine().document().addShape(
        AnnoShape{.id = {"t"}, .x = 60, .y = 100, .opacity = 1, .kind = GetParam().props});
    m_model->selectTool(AnnotationTool::select);
    m_model->engine().beginTextEditing({"t"});
    m_canvas->refresh();
    ASSERT_NE(m_canvas->marks()->textOverlay(), nullptr);
    const auto [editing, editingCount] = inkCentre(shot(), GetParam().ink);
    m_model->engine().endTextEditing();
    m_canvas->refresh();
    const auto [done, doneCount] = inkCentre(shot(), GetParam().ink);
    ASSERT_GT(editingCount, 100);
    EXPECT_NEAR(doneCount, editingCount, editingCount * 0.2);
    EXPECT_NEAR(done.x(), editing.x(), 1.5);
    EXPECT_NEAR(done.y(), editing.y(), 1.5);
}

INSTANTIATE_TEST_SUITE_P(Canvas, EditedTextTest, testing::ValuesIn(kEditedTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tilt "Left" with a spotlight over the middle of the picture.
TEST_F(AnnotationCanvasTest, ATiltedSpotlightLeavesItsAreaLit) {
    AnnotationBackgroundSettings left = solidLook();
    left.camera.rotationXDegrees = 6;
    left.camera.rotationYDegrees = 24;
    left.camera.fieldOfViewDegrees = 22;
    left.camera.zoom = 0.9;
    m_model->setBackgroundSettings(left);
    AnnotationCanvas& canvas = makeCanvas();
    ASSERT_TRUE(canvas.pass().tilted);
    const QImage plain = shot();
    m_model->engine().replaceDocument(
        {AnnoShape{.id = {"spot"}, .x = 100, .y = 75, .opacity = 1, .kind = HighlightProps{.w = 200, .h = 150}}}, {});
    const QImage spotlit = shot();
    const QPoint lit = canvas.pass().projection.forward.map(canvas.imageFrame().center()).toPoint();
    const QPoint dim = canvas.pass().projection.forward.map(canvas.imageFrame().topLeft() + QPointF(8, 8)).toPoint();
    EXPECT_EQ(QColor(spotlit.pixel(lit)), QColor(plain.pixel(lit)));
    EXPECT_LT(qGray(spotlit.pixel(dim)), qGray(plain.pixel(dim)) - 40);
}

TEST(CanvasDotGridTest, DotsStartHalfASpacingIn) {
    const auto dots = dotGridCentres({100, 60}, 20);
    ASSERT_EQ(dots.size(), 15u);
    EXPECT_EQ(dots.front(), QPointF(10, 10));
    EXPECT_EQ(dots.back(), QPointF(90, 50));
    EXPECT_TRUE(dotGridCentres({9, 100}, 20).empty());
}

TEST(AnnotationLoadFailureViewTest, EscapeCloses) {
    testing_support::ensureApplication();
    int closes = 0;
    const std::string message(400, 'x');
    AnnotationLoadFailureView card(message, [&] { ++closes; });
    card.show();
    EXPECT_LE(card.messageLabel()->maximumWidth(), 320);
    EXPECT_TRUE(card.messageLabel()->wordWrap());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&card, &escape);
    EXPECT_EQ(closes, 1);
    card.closeButton()->click();
    EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace annotation
