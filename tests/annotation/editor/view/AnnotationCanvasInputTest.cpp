// The editor canvas's pointer input: the cursor a press would bring, presses on and off the
// scene, drags and their ends, and the wheel.
#include <cmath>
#include <functional>
#include <optional>
#include <variant>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "AnnotationCanvasFixture.h"
#include "annotation/engine/ShapeProps.h"

namespace annotation {
namespace {

TEST_F(AnnotationCanvasTest, CursorsFollowWhatAPressWouldDo) {
    AnnotationCanvas& canvas = makeCanvas();
    m_model->engine().document().addShape(filledBox("box", 100, 100, 120, 80));
    m_model->selectTool(AnnotationTool::select);
    canvas.refresh();

    hover(viewPoint({160, 140}));
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::openHand);
    mouse(QEvent::MouseButtonPress, viewPoint({160, 140}), Qt::LeftButton);
    mouse(QEvent::MouseMove, viewPoint({180, 150}), Qt::LeftButton);
    EXPECT_TRUE(canvas.hasActiveInteraction());
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::closedHand);
    mouse(QEvent::MouseButtonRelease, viewPoint({180, 150}), Qt::NoButton);
    EXPECT_FALSE(canvas.hasActiveInteraction());
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::openHand);
    EXPECT_NEAR(m_model->engine().document().shape({"box"})->x, 120, 1e-9);  // moved by the drag

    m_model->selectTool(AnnotationTool::rectangle);
    hover(viewPoint({30, 250}));
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::placement);
    // The crosshair: a black plus edged in white on a clear 22-point square, aimed at its centre.
    const QCursor crosshair = canvas.cursor();
    EXPECT_EQ(crosshair.hotSpot(), QPoint(11, 11));
    const QImage plus = crosshair.pixmap().toImage();
    ASSERT_EQ(plus.size(), QSize(22, 22));
    EXPECT_EQ(plus.pixelColor(11, 11), QColor(Qt::black));
    EXPECT_EQ(plus.pixelColor(16, 11), QColor(Qt::black));
    EXPECT_EQ(plus.pixelColor(13, 9), QColor(Qt::white));
    EXPECT_EQ(plus.pixelColor(4, 4).alpha(), 0);
    EXPECT_EQ(plus.pixelColor(20, 11).alpha(), 0);
    hover(QPointF(5, 5));  // outside the picture, which is the scene without a backdrop
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::arrow);

    hover(viewPoint({30, 250}));
    m_model->beginCrop();
    hover(viewPoint({31, 250}));
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::arrow);
}

TEST_F(AnnotationCanvasTest, TheOpenHandShowsOverAMarkOnATiltedCard) {
    m_model->setBackgroundSettings(isoLeftLook());
    AnnotationCanvas& canvas = makeCanvas();
    m_model->engine().document().addShape(filledBox("box", 220, 150, 120, 90));
    m_model->selectTool(AnnotationTool::select);
    canvas.refresh();
    const CanvasPass& pass = canvas.pass();
    ASSERT_TRUE(pass.tilted);
    const QRectF frame = pass.frameGeometry.imageRect;
    const double s = frame.width() / 400;
    const QPointF onBox = pass.projection.forward.map(frame.topLeft() + QPointF(280, 195) * s);
    hover(onBox);
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::openHand);

    // A drag moves it on the tilted card.
    mouse(QEvent::MouseButtonPress, onBox, Qt::LeftButton);
    mouse(QEvent::MouseMove, onBox + QPointF(10, 6), Qt::LeftButton);
    mouse(QEvent::MouseMove, onBox + QPointF(50, 30), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, onBox + QPointF(50, 30), Qt::NoButton);
    const AnnoShape moved = *m_model->engine().document().shape({"box"});
    EXPECT_GT(std::hypot(moved.x - 220, moved.y - 150), 20);
}

TEST_F(AnnotationCanvasTest, APressOutsideTheSceneStartsNothing) {
    AnnotationCanvas& canvas = makeCanvas();
    int interactions = 0;
    canvas.onEditorAction = [&] { ++interactions; };
    m_model->selectTool(AnnotationTool::rectangle);
    mouse(QEvent::MouseButtonPress, QPointF(4, 4), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(40, 40), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(40, 40), Qt::NoButton);
    EXPECT_EQ(interactions, 0);
    EXPECT_TRUE(m_model->engine().document().shapes().empty());

    mouse(QEvent::MouseButtonPress, viewPoint({20, 20}), Qt::LeftButton);
    mouse(QEvent::MouseMove, viewPoint({120, 90}), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, viewPoint({120, 90}), Qt::NoButton);
    EXPECT_EQ(interactions, 1);
    EXPECT_EQ(m_model->engine().document().shapes().size(), 1u);
}

// Just off the scene (the picture without a backdrop, the backdrop with one) a drawing tool
// shows the arrow and a drag draws nothing; inside a backdrop's padding it draws where pressed.
TEST_F(AnnotationCanvasTest, ADrawingToolDrawsOnlyWithinTheScene) {
    struct Case {
        const char* name;
        bool backdrop;
        double offPicture;  // view points left of the picture's edge; NAN: 10 off the backdrop
        bool draws;
    };
    for (const Case& c : {Case{"no backdrop, just off the picture", false, 10, false},
                          Case{"no backdrop, the picture's edge", false, 0, true},
                          Case{"backdrop, inside the padding", true, 10, true},
                          Case{"backdrop, just off the backdrop", true, NAN, false}}) {
        SCOPED_TRACE(c.name);
        m_model->engine().replaceDocument({}, {});
        m_model->setBackgroundSettings(c.backdrop ? solidLook() : AnnotationBackgroundSettings{});
        AnnotationCanvas& canvas = makeCanvas();
        int interactions = 0;
        canvas.onEditorAction = [&] { ++interactions; };
        m_model->selectTool(AnnotationTool::rectangle);
        canvas.refresh();
        const CanvasPass& pass = canvas.pass();
        const QRectF picture = pass.frameGeometry.imageRect;
        const double s = picture.width() / 400;
        const double left = std::isnan(c.offPicture) ? pass.sceneFrame.left() - 10
                                                     : picture.left() - c.offPicture;
        const QPointF start(left, viewPoint({0, 50}).y());

        hover(start);
        EXPECT_EQ(canvas.currentCursor(),
                  c.draws ? AnnotationCanvasCursor::placement : AnnotationCanvasCursor::arrow);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        mouse(QEvent::MouseMove, viewPoint({60, 90}), Qt::LeftButton);
        mouse(QEvent::MouseMove, viewPoint({120, 140}), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, viewPoint({120, 140}), Qt::NoButton);
        const auto& shapes = m_model->engine().document().shapes();
        EXPECT_EQ(interactions, c.draws ? 1 : 0);
        ASSERT_EQ(shapes.size(), c.draws ? 1u : 0u);
        if (!c.draws) continue;
        EXPECT_NEAR(shapes[0].x, (start.x() - picture.left()) / s, 1e-6);
        EXPECT_NEAR(shapes[0].y, 50, 1e-6);
    }
}

// A press off the scene while a text is typed ends the typing and starts no text of its own.
TEST_F(AnnotationCanvasTest, APressOffTheSceneEndsTheTypingOnly) {
    AnnotationCanvas& canvas = makeCanvas();
    m_model->engine().document().addShape(
        AnnoShape{.id = {"t"}, .x = 60, .y = 100, .opacity = 1, .kind = TextProps{.text = "Hi"}});
    m_model->selectTool(AnnotationTool::text);
    m_model->engine().beginTextEditing({"t"});
    canvas.refresh();
    const QPointF off = canvas.pass().frameGeometry.imageRect.topLeft() + QPointF(-10, 40);
    hover(off);
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::arrow);
    mouse(QEvent::MouseButtonPress, off, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, off, Qt::NoButton);
    EXPECT_FALSE(m_model->engine().editingTextId());
    EXPECT_EQ(m_model->engine().document().shapes().size(), 1u);
}

TEST_F(AnnotationCanvasTest, AReleaseBehindTheCameraUsesTheLastPlanePoint) {
    AnnotationBackgroundSettings look = solidLook();
    look.camera.rotationYDegrees = 70;
    look.camera.fieldOfViewDegrees = 80;
    m_model->setBackgroundSettings(look);
    AnnotationCanvas& canvas = makeCanvas();
    m_model->engine().document().addShape(filledBox("box", 150, 110, 100, 80));
    m_model->selectTool(AnnotationTool::select);
    canvas.refresh();
    const CanvasPass& pass = canvas.pass();
    ASSERT_TRUE(pass.tilted);

    // A point far out on the receding side has no plane point.
    std::optional<QPointF> behind;
    for (double x = -4000; x <= 6000 && !behind; x += 10) {
        if (!pass.unproject(QPointF(x, 300))) behind = QPointF(x, 300);
    }
    ASSERT_TRUE(behind) << "no point behind the camera";

    const QRectF frame = pass.frameGeometry.imageRect;
    const double s = frame.width() / 400;
    const QPointF middle = pass.projection.forward.map(frame.topLeft() + QPointF(200, 150) * s);
    const QPointF nearby = pass.projection.forward.map(frame.topLeft() + QPointF(210, 160) * s);
    mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    mouse(QEvent::MouseMove, nearby, Qt::LeftButton);
    const AnnoShape moved = *m_model->engine().document().shape({"box"});
    mouse(QEvent::MouseButtonRelease, *behind, Qt::NoButton);
    const AnnoShape released = *m_model->engine().document().shape({"box"});
    EXPECT_NEAR(released.x, moved.x, 1e-6);
    EXPECT_NEAR(released.y, moved.y, 1e-6);
    EXPECT_NEAR(moved.x, 160, 1e-3);
}

// A canvas hidden in the middle of a drag ends the drag where the pointer was last: the mark
// stays where it was moved to, the settled render may come again, and the next drag starts
// afresh. So does a drag whose release never came.
TEST_F(AnnotationCanvasTest, ADragCutShortEndsWhereThePointerWasLast) {
    struct Case {
        const char* name;
        std::function<void(AnnotationCanvas&)> cut;
    };
    for (const Case& c : {Case{"hidden", [](AnnotationCanvas& canvas) { canvas.hide(); canvas.show(); }},
                          Case{"release lost", [this](AnnotationCanvas&) { hover(viewPoint({5, 5})); }}}) {
        SCOPED_TRACE(c.name);
        m_model->setBackgroundSettings(bleedLook());
        m_model->engine().replaceDocument({filledBox("box", 100, 100, 60, 40)}, {});
        AnnotationCanvas& canvas = makeCanvas({400, 300});
        m_model->selectTool(AnnotationTool::select);
        mouse(QEvent::MouseButtonPress, viewPoint({120, 120}), Qt::LeftButton);
        mouse(QEvent::MouseMove, viewPoint({150, 140}), Qt::LeftButton);
        ASSERT_TRUE(canvas.hasActiveInteraction());
        ASSERT_FALSE(canvas.pass().settleKey.isEligible);

        c.cut(canvas);
        EXPECT_FALSE(canvas.hasActiveInteraction());
        EXPECT_TRUE(std::holds_alternative<interaction::Idle>(m_model->engine().interaction()));
        EXPECT_NEAR(m_model->engine().document().shape({"box"})->x, 130, 1e-6);
        m_model->engine().setSelectedIds({});
        canvas.refresh();
        EXPECT_TRUE(canvas.pass().settleKey.isEligible);

        mouse(QEvent::MouseButtonPress, viewPoint({140, 130}), Qt::LeftButton);
        mouse(QEvent::MouseMove, viewPoint({150, 130}), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, viewPoint({150, 130}), Qt::NoButton);
        EXPECT_NEAR(m_model->engine().document().shape({"box"})->x, 140, 1e-6);
        EXPECT_NEAR(m_model->engine().document().shape({"box"})->y, 120, 1e-6);
    }
}

TEST_F(AnnotationCanvasTest, CtrlWheelZoomsAboutThePointerAndTheWheelPans) {
    AnnotationCanvas& canvas = makeCanvas();
    QApplication::setActiveWindow(&canvas);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return canvas.isActiveWindow(); }));
    const auto wheel = [&](QPointF at, QPoint angle, Qt::KeyboardModifiers keys) {
        QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), angle, Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &event);
    };
    const QPointF pointer = viewPoint({100, 100});
    for (int i = 0; i < 8; ++i) wheel(pointer, {0, 120}, Qt::ControlModifier);
    // The scene covers the view now: one more notch keeps the point under the pointer.
    const AnnotationCanvasViewport before = m_model->canvasViewport();
    wheel(pointer, {0, 120}, Qt::ControlModifier);
    const AnnotationCanvasViewport large = m_model->canvasViewport();
    EXPECT_NEAR(large.scale / before.scale, std::exp(0.1), 1e-9);
    const QPointF under = (pointer - before.origin) / before.scale;
    EXPECT_NEAR(((pointer - large.origin) / large.scale).x(), under.x(), 1e-6);
    EXPECT_NEAR(((pointer - large.origin) / large.scale).y(), under.y(), 1e-6);

    wheel(pointer, {0, -120}, Qt::NoModifier);
    EXPECT_NEAR(m_model->canvasViewport().origin.y(), large.origin.y() - 40, 1e-9);
    EXPECT_FALSE(m_model->canvasViewport().isFitting);
}

}  // namespace
}  // namespace annotation
