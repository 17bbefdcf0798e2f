// Editing on the paused preview: the annotation overlay's hit areas, handles and drags (one
// undo step each), carried through a tilted card, and the floating camera's drag.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>

#include "studio/model/StudioModelHarness.h"
#include "studio/document/StoredRecordingStudioStyle.h"
#include "studio/render/StudioAnnotationDrawing.h"
#include "studio/render/StudioColorGrading.h"
#include "studio/view/StudioAnnotationEditOverlay.h"
#include "studio/view/StudioCanvas.h"
#include "studio/view/StudioClipTransitionCard.h"
#include "ui/DesignTokens.h"
#include "studio/zoom/CardAngle.h"
#include "support/QtTestApplication.h"
#include "support/WaitUntil.h"

namespace studio::testing {
namespace {

using render::StudioAnnotation;
using render::StudioAnnotationKind;

StudioAnnotation mark(StudioAnnotationKind kind) {
    StudioAnnotation a;
    a.kind = kind;
    a.start = 2;
    a.end = 10;
    a.rect = UnitRect{0.1, 0.2, 0.2, 0.2};  // (100, 100)–(300, 200) on the flat placement
    a.tail = UnitPoint{0.1, 0.5};
    a.head = UnitPoint{0.5, 0.5};
    return a;
}

// A flat card 1000 × 500 whose video fills it.
StudioPreviewPlacement flat(double sourceTime = 5) {
    return StudioPreviewPlacement{QRectF(0, 0, 1000, 500), QRectF(0, 0, 1000, 500), std::nullopt, sourceTime};
}

TEST(StudioAnnotationHitTest, AreasByKind) {
    struct Case {
        const char* what;
        StudioAnnotationKind kind;
        QPointF point;
        bool hits;
    };
    const Case cases[] = {
        {"box border", StudioAnnotationKind::box, {108, 150}, true},
        {"box just outside the band", StudioAnnotationKind::box, {110, 150}, false},
        {"box band outside", StudioAnnotationKind::box, {91.5, 150}, true},
        {"box middle lets clicks through", StudioAnnotationKind::box, {200, 150}, false},
        {"spotlight middle", StudioAnnotationKind::spotlight, {200, 150}, true},
        {"blur middle", StudioAnnotationKind::blur, {200, 150}, true},
        {"arrow within 11", StudioAnnotationKind::arrow, {300, 260.5}, true},
        {"arrow beyond 11", StudioAnnotationKind::arrow, {300, 261.5}, false},
        {"arrow beyond its head by the cap", StudioAnnotationKind::arrow, {510, 250}, true},
        {"arrow beyond the cap", StudioAnnotationKind::arrow, {512, 250}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StudioAnnotationHitShape::of(mark(c.kind), flat()).path().contains(c.point), c.hits) << c.what;

    // A thin picture is grabbed across 16 points, centred on it.
    StudioAnnotation thin = mark(StudioAnnotationKind::image);
    thin.rect = UnitRect{0.5, 0.5, 0.004, 0.2};  // 4 points wide
    EXPECT_TRUE(StudioAnnotationHitShape::of(thin, flat()).path().contains(QPointF(509.5, 300)));
    EXPECT_FALSE(StudioAnnotationHitShape::of(thin, flat()).path().contains(QPointF(511, 300)));

    // The part outside the card can't be grabbed.
    StudioPreviewPlacement clipped = flat();
    clipped.card = QRectF(0, 0, 200, 500);
    const QPainterPath spot = StudioAnnotationHitShape::of(mark(StudioAnnotationKind::spotlight), clipped).path();
    EXPECT_TRUE(spot.contains(QPointF(150, 150)));
    EXPECT_FALSE(spot.contains(QPointF(250, 150)));
}

TEST(StudioAnnotationHitTest, PresentMarksWithinHalfAMillisecond) {
    const std::vector<StudioAnnotation> marks{mark(StudioAnnotationKind::box)};
    EXPECT_EQ(grabbableAnnotations(marks, flat(10.0004)).size(), 1u);
    EXPECT_TRUE(grabbableAnnotations(marks, flat(10.0006)).empty());
    EXPECT_EQ(grabbableAnnotations(marks, flat(1.9996)).size(), 1u);
    EXPECT_TRUE(grabbableAnnotations(marks, flat(1.9994)).empty());
    StudioPreviewPlacement away = flat();
    away.card = QRectF(600, 0, 400, 500);  // the box lies left of the card
    EXPECT_TRUE(grabbableAnnotations(marks, away).empty());
}

TEST(StudioAnnotationDragTest, ResizeFlipsAimClampsMoveKeepsTheCentreInside) {
    const QSizeF video(1000, 500);
    // The top-left corner dragged past the bottom-right one flips the rect.
    const StudioAnnotation flipped = resizedAnnotation(mark(StudioAnnotationKind::box), StudioAnnotationCorner::topLeft,
                                                       QPointF(300, 150), video);
    EXPECT_NEAR(flipped.rect.x, 0.3, 1e-9);
    EXPECT_NEAR(flipped.rect.y, 0.4, 1e-9);
    EXPECT_NEAR(flipped.rect.width, 0.1, 1e-9);
    EXPECT_NEAR(flipped.rect.height, 0.1, 1e-9);
    // A head pushed off the picture stops at its edge; the tail stays.
    const StudioAnnotation aimed = aimedAnnotation(mark(StudioAnnotationKind::arrow), true, QPointF(900, -400), video);
    EXPECT_EQ(aimed.head.x, 1.0);
    EXPECT_EQ(aimed.head.y, 0.0);
    EXPECT_EQ(aimed.tail, mark(StudioAnnotationKind::arrow).tail);
    // A box moved far off stops with its centre on the edge.
    const StudioAnnotation moved = movedAnnotation(mark(StudioAnnotationKind::box), QPointF(-5000, 0), video);
    EXPECT_NEAR(moved.rect.x + moved.rect.width / 2, 0.0, 1e-9);
    // No video: the move changes nothing; resize and aim never divide by zero.
    const StudioAnnotation box = mark(StudioAnnotationKind::box);
    EXPECT_EQ(movedAnnotation(box, QPointF(10, 10), QSizeF(0, 0)), box);
    const StudioAnnotation tiny = aimedAnnotation(mark(StudioAnnotationKind::arrow), false, QPointF(0.5, 0), QSizeF(0, 0));
    EXPECT_NEAR(tiny.tail.x, 0.6, 1e-9);
}

TEST(StudioAnnotationDragTest, TheTiltCarriesPathsAndPointer) {
    const QRectF card(100, 50, 800, 450);
    zoom::CardAngle angle;
    angle.rotationY = 18;
    angle.rotationX = 8;
    const auto projection = std::optional(angle.projection(card, QRectF(0, 0, 1000, 550)));

    // A rounded outline becomes straight segments, 8 for each curve, through the mapped points.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(200, 100, 200, 100), 4, 4);
    int curves = 0;
    for (int i = 0; i < rounded.elementCount(); ++i)
        if (rounded.elementAt(i).type == QPainterPath::CurveToElement) ++curves;
    const QPainterPath tilted = projectedPath(rounded, projection);
    for (int i = 0; i < tilted.elementCount(); ++i) EXPECT_NE(tilted.elementAt(i).type, QPainterPath::CurveToElement);
    EXPECT_EQ(tilted.elementCount(), rounded.elementCount() - 2 * curves + 7 * curves);
    EXPECT_EQ(projectedPath(rounded, std::nullopt), rounded);

    // The offset is measured on the flat card: a drag between the tilted images of two flat
    // points moves by their flat difference.
    const QPointF a(300, 200), b(420, 260);
    const QPointF d = annotationDragOffset(projection->forward.map(a), projection->forward.map(b), projection);
    EXPECT_NEAR(d.x(), 120, 1e-6);
    EXPECT_NEAR(d.y(), 60, 1e-6);
    EXPECT_EQ(annotationDragOffset(a, b, std::nullopt), b - a);
}

TEST(StudioCameraDragTest, TheExtentStaysInsideTheCanvas) {
    RecordingCameraBubbleSettings camera;
    camera.layout = RecordingCameraLayout::bubble;
    camera.size = 0.2;  // 100 points on a 1000 × 500 canvas
    const QSizeF canvas(1000, 500);
    const UnitPoint corner = clampedCameraCenter({2, -1}, camera, canvas);
    EXPECT_NEAR(corner.x, 1 - 0.05, 1e-9);
    EXPECT_NEAR(corner.y, 0.1, 1e-9);
    camera.layout = RecordingCameraLayout::portrait;  // 75 wide
    EXPECT_NEAR(clampedCameraCenter({2, 2}, camera, canvas).x, 1 - 0.0375, 1e-9);
    camera.size = 0.001;  // never less than a 24-point extent
    EXPECT_NEAR(clampedCameraCenter({0, 0}, camera, canvas).y, 12.0 / 500, 1e-9);
}

// One second of playing a movie of `fps` pictures a second (0: the picture holds): each picture
// draws and starts the timer's turns afresh, every turn asks the schedule. The redraws made.
int redrawsInASecond(int fps) {
    using namespace std::chrono;
    using Clock = PreviewRedrawSchedule::Clock;
    const Clock::time_point start{};
    PreviewRedrawSchedule schedule;
    int draws = 0;
    int pictures = 0;
    Clock::time_point nextTurn = start + PreviewRedrawSchedule::kInterval;
    const auto pictureAt = [&](int k) { return start + duration_cast<Clock::duration>(duration<double>(double(k) / fps)); };
    while (true) {
        const bool picture = fps > 0 && pictureAt(pictures) <= nextTurn;
        const Clock::time_point now = picture ? pictureAt(pictures) : nextTurn;
        if (now >= start + seconds(1)) break;
        if (picture) {
            ++pictures;
            ++draws;
            schedule.pictureShown(now);
            nextTurn = now + PreviewRedrawSchedule::kInterval;
        } else {
            if (schedule.drawsOnTurn(now)) ++draws;
            nextTurn += PreviewRedrawSchedule::kInterval;
        }
    }
    return draws;
}

TEST(PreviewRedrawScheduleTest, PicturesDrawAsTheyComeAndTheTimerFillsTheGapsUpToSixtyASecond) {
    struct Case {
        int fps;
        int draws;
    };
    // A held picture: the timer's 58 turns of 17 ms; 10 fps: the five turns between pictures;
    // 30 fps: the one turn between; 24 and 25 fps: one, the turn just before a picture left to
    // it; 40 fps: none. Plus, at some paces, one turn before the pace is known.
    const Case cases[] = {{0, 58}, {10, 60}, {24, 49}, {25, 51}, {30, 60}, {40, 41}, {60, 60}};
    for (const Case& c : cases) EXPECT_EQ(redrawsInASecond(c.fps), c.draws) << c.fps << " fps";
    EXPECT_GE(PreviewRedrawSchedule::kInterval, std::chrono::duration<double>(1.0 / 60));
}

// --- On the canvas

class StudioPreviewEditingTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }
    void TearDown() override {
        canvas.reset();
        StudioModelTest::TearDown();
    }
    StudioCanvas& openCanvas(RecordingStudioModel& studio) {
        canvas = std::make_unique<StudioCanvas>(studio);
        canvas->resize(1036, 620);
        canvas->show();
        refresh();
        return *canvas;
    }
    // Control returns to the event loop (the undo group closes) and the canvas draws.
    void refresh() {
        settle();
        QApplication::processEvents();
        if (canvas) canvas->grab();
    }
    void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(widget, &event);
    }
    void drag(QWidget* widget, QPointF from, QPointF to) {
        send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int k = 1; k <= 4; ++k) send(widget, QEvent::MouseMove, from + (to - from) * k / 4.0, Qt::LeftButton);
        send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
        refresh();
    }
    StudioAnnotation stored(std::size_t index = 0) const {
        return render::decodeAnnotations(model->annotations()).at(index);
    }
    static SessionSpec cameraSession() {
        SessionSpec spec;
        spec.camera = true;
        return spec;
    }
    std::size_t undoCount() const { return model->editUndoManager().undoCount(); }
    std::string undoName() const { return model->editUndoManager().undoActionName(); }

    std::unique_ptr<StudioCanvas> canvas;
};

TEST_F(StudioPreviewEditingTest, DragsOnMarksAreOneUndoStepEach) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.seek(3);
    studio.addAnnotation(StudioAnnotationKind::box);
    studio.addAnnotation(StudioAnnotationKind::arrow);
    refresh();
    StudioCanvas& view = openCanvas(studio);
    StudioAnnotationEditOverlay* overlay = view.annotationOverlay();
    ASSERT_TRUE(overlay->isVisible());
    const StudioPreviewPlacement p = view.previewPlacement();
    ASSERT_GT(p.video.width(), 100);
    EXPECT_TRUE(view.previewPlacement().card.intersects(p.video));

    // The selected arrow shows its two ends and no outline.
    ASSERT_EQ(overlay->handlePoints().size(), 2u);
    EXPECT_TRUE(overlay->selectionOutline().isEmpty());

    // A tap on the box's border selects it, with no undo step; its four corners show.
    const StudioAnnotation box = stored(0);
    const QRectF r = render::mappedRect(box.rect, p.video);
    const QPointF border(r.left(), r.center().y());
    std::size_t steps = undoCount();
    drag(overlay, border, border);
    EXPECT_EQ(studio.selectedAnnotationID(), box.id);
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(overlay->handlePoints().size(), 4u);
    EXPECT_FALSE(overlay->selectionOutline().isEmpty());

    // Moving it: one step, "Move Box"; the snapshot is gone.
    drag(overlay, border, border + QPointF(40, 20));
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(undoName(), "Move Box");
    EXPECT_NEAR(stored(0).rect.x - box.rect.x, 40 / p.video.width(), 1e-6);
    EXPECT_NEAR(stored(0).rect.y - box.rect.y, 20 / p.video.height(), 1e-6);
    EXPECT_FALSE(studio.annotationEditSnapshot().has_value());
    EXPECT_FALSE(overlay->isDragging());

    // A corner dragged: "Resize Box". A handle pressed and let go in place: nothing.
    const QPointF corner = overlay->handlePoints().at(3);
    drag(overlay, corner, corner + QPointF(30, 30));
    EXPECT_EQ(undoCount(), steps + 2);
    EXPECT_EQ(undoName(), "Resize Box");
    const QPointF still = overlay->handlePoints().at(0);
    drag(overlay, still, still);
    EXPECT_EQ(undoCount(), steps + 2);

    // The arrow's head aimed: "Aim Arrow".
    const StudioAnnotation arrow = stored(1);
    drag(overlay, render::mappedPoint(arrow.tail, p.video) * 0.5 + render::mappedPoint(arrow.head, p.video) * 0.5,
         render::mappedPoint(arrow.tail, p.video) * 0.5 + render::mappedPoint(arrow.head, p.video) * 0.5);
    ASSERT_EQ(studio.selectedAnnotationID(), arrow.id);
    const QPointF head = overlay->handlePoints().at(1);
    drag(overlay, head, head + QPointF(-25, 15));
    EXPECT_EQ(undoName(), "Aim Arrow");
    EXPECT_EQ(undoCount(), steps + 3);
    EXPECT_NEAR(stored(1).head.x - arrow.head.x, -25 / p.video.width(), 1e-6);
    EXPECT_EQ(stored(1).tail, arrow.tail);

    // Undo puts the arrow back in one go.
    studio.editUndoManager().undo();
    refresh();
    EXPECT_EQ(stored(1).head, arrow.head);

    // A click on nothing passes through; while playing the overlay is gone.
    drag(overlay, QPointF(5, 5), QPointF(5, 5));
    EXPECT_EQ(undoCount(), steps + 2);
    studio.play();
    refresh();
    EXPECT_FALSE(overlay->isVisible());
}

// The selection's chrome over a mid-grey picture: the outline's gaps show the picture, not a dark
// line, and a handle's shadow fades within a point or two of its disc.
TEST_F(StudioPreviewEditingTest, TheSelectionsOutlineAndHandlesCastSoftShadows) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.seek(3);
    studio.addAnnotation(StudioAnnotationKind::box);
    StudioCanvas& view = openCanvas(studio);
    StudioAnnotationEditOverlay* overlay = view.annotationOverlay();
    const auto handles = overlay->handlePoints();
    ASSERT_EQ(handles.size(), 4u);
    QImage picture(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(128, 128, 128));
    overlay->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto darkening = [&](QPointF at) { return 1 - qGreen(picture.pixel(at.toPoint())) / 128.0; };

    // Along the top edge, between the corner handles' reach: dashes and gaps, nothing dark.
    const QRectF outline = overlay->selectionOutline().boundingRect();
    double darkest = 0;
    int dashes = 0;
    const int row = int(std::floor(outline.top()));
    for (int x = int(outline.left()) + 16; x < int(outline.right()) - 16; ++x) {
        darkest = std::max(darkest, 1 - qGreen(picture.pixel(x, row)) / 128.0);
        if (qGreen(picture.pixel(x, row)) > 180) ++dashes;
    }
    EXPECT_GT(dashes, 0);
    EXPECT_LT(darkest, 0.2) << "the outline's shadow follows its dashes";

    // Just below a handle's disc (6 across the radius, the shadow half a point lower).
    EXPECT_LT(darkening(handles[3] + QPointF(0, 7)), 0.25);
    EXPECT_GT(darkening(handles[3] + QPointF(0, 6.25)), 0.02) << "a shadow there at all";
}

// Playing starts in the middle of a drag (Space while the button is down): the overlay goes and
// the drag ends there, one undo step for what it moved; the next drag starts from where the
// mark is, not where the first began.
TEST_F(StudioPreviewEditingTest, ADragCutShortByPlayingEndsThere) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.seek(3);
    studio.addAnnotation(StudioAnnotationKind::box);
    StudioCanvas& view = openCanvas(studio);
    StudioAnnotationEditOverlay* overlay = view.annotationOverlay();
    const StudioPreviewPlacement p = view.previewPlacement();
    const StudioAnnotation box = stored();
    const QRectF r = render::mappedRect(box.rect, p.video);
    const QPointF border(r.left(), r.center().y());
    const std::size_t steps = undoCount();
    send(overlay, QEvent::MouseButtonPress, border, Qt::LeftButton);
    send(overlay, QEvent::MouseMove, border + QPointF(20, 0), Qt::LeftButton);
    send(overlay, QEvent::MouseMove, border + QPointF(40, 0), Qt::LeftButton);
    studio.play();
    refresh();
    ASSERT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->isDragging());
    EXPECT_FALSE(studio.annotationEditSnapshot().has_value());
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(undoName(), "Move Box");
    studio.pause();
    refresh();
    ASSERT_TRUE(overlay->isVisible());
    const QPointF moved = border + QPointF(40, 0);
    drag(overlay, moved, moved + QPointF(0, 30));
    EXPECT_NEAR(stored().rect.x - box.rect.x, 40 / p.video.width(), 1e-6);
    EXPECT_NEAR(stored().rect.y - box.rect.y, 30 / p.video.height(), 1e-6);
    EXPECT_EQ(undoCount(), steps + 2);
}

// Inside a zoom that fills the frame the card grows over the canvas: a label is grabbed, and
// its outline drawn, where the frame shows it, not where it would lie on the card at rest.
TEST_F(StudioPreviewEditingTest, InAZoomFillingTheFrameTheMarkIsGrabbedWhereItIsDrawn) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    ASSERT_TRUE(studio.style().zoomFillsFrame);
    studio.addZoom(2);
    studio.seek(3.5);
    studio.addAnnotation(StudioAnnotationKind::text);
    StudioAnnotation label = stored();
    label.center = UnitPoint{0.7, 0.65};  // off the zoom's centre, where a wrong scale shows
    studio.updateAnnotation(label);
    StudioCanvas& view = openCanvas(studio);
    const StudioPreviewPlacement p = view.previewPlacement();
    ASSERT_GT(p.video.width(), p.card.width()) << "zoomed in";

    // The yellow pill's ends on the frame, along the row through the middle of where the overlay
    // places it (frame pixels: the canvas's points times the frame's pixels per point).
    const QImage& frame = view.lastFrame();
    const double perPoint = frame.width() / view.canvasRect().width();
    const QRectF placed = annotationScreenBounds(stored(), p.video).translated(-view.canvasRect().topLeft());
    const int row = int(placed.center().y() * perPoint);
    int left = -1;
    int right = -1;
    for (int x = 0; x < frame.width(); ++x) {
        const QColor c = frame.pixelColor(x, row);
        if (c.red() > 200 && c.green() > 160 && c.blue() < 90) {
            if (left < 0) left = x;
            right = x;
        }
    }
    ASSERT_GE(left, 0) << "no label on the row the overlay places it on";
    EXPECT_NEAR(left, placed.left() * perPoint, 3);
    EXPECT_NEAR(right, placed.right() * perPoint, 3);
    const QPainterPath grab = StudioAnnotationHitShape::of(stored(), p).path();
    EXPECT_TRUE(grab.contains(view.canvasRect().topLeft() + QPointF((left + 4) / perPoint, row / perPoint)));
    EXPECT_TRUE(grab.contains(view.canvasRect().topLeft() + QPointF((right - 4) / perPoint, row / perPoint)));
}

TEST_F(StudioPreviewEditingTest, OnATiltedCardAMarkFollowsThePointer) {
    SessionSpec spec;
    spec.camera = true;
    RecordingStudioModel& studio = openLoaded(makeSession(spec));
    RecordingStudioStyle style = studio.style();
    style.camera.layout = RecordingCameraLayout::beside;  // turns the card toward the camera
    style.camera.besideTilt = true;
    studio.setStyle(style);
    studio.seek(3);
    studio.addAnnotation(StudioAnnotationKind::box);
    StudioCanvas& view = openCanvas(studio);
    const StudioPreviewPlacement p = view.previewPlacement();
    ASSERT_TRUE(p.projection.has_value());
    const StudioAnnotation box = stored();
    const QRectF r = render::mappedRect(box.rect, p.video);
    // The handles sit on the tilted corners.
    ASSERT_EQ(view.annotationOverlay()->handlePoints().size(), 4u);
    EXPECT_NEAR(QLineF(view.annotationOverlay()->handlePoints()[0], p.projection->forward.map(r.topLeft())).length(), 0,
                1e-6);
    const QPointF from = p.projection->forward.map(QPointF(r.left(), r.center().y()));
    const QPointF to = from + QPointF(30, 12);
    const std::size_t steps = undoCount();
    drag(view.annotationOverlay(), from, to);
    const QPointF d = *p.projection->unproject(to) - *p.projection->unproject(from);
    EXPECT_NEAR(stored().rect.x - box.rect.x, d.x() / p.video.width(), 1e-6);
    EXPECT_NEAR(stored().rect.y - box.rect.y, d.y() / p.video.height(), 1e-6);
    EXPECT_GT(std::abs(d.x() - 30), 0.5);  // the tilt changed the travel
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(undoName(), "Move Box");
}

TEST_F(StudioPreviewEditingTest, TheFloatingCameraMovesByDragging) {
    RecordingStudioModel& studio = openLoaded(makeSession(cameraSession()));
    ASSERT_TRUE(studio.hasCameraVideo());
    StudioCanvas& view = openCanvas(studio);
    const auto bubble = view.draggableCameraRect();
    ASSERT_TRUE(bubble.has_value());
    const UnitPoint before = studio.style().camera.center;
    const QSizeF size = view.canvasRect().size();

    // Less than 10 points does nothing.
    drag(&view, bubble->center(), bubble->center() + QPointF(6, 0));
    EXPECT_EQ(studio.style().camera.center, before);

    drag(&view, bubble->center(), bubble->center() + QPointF(-200, -100));
    EXPECT_NEAR(studio.style().camera.center.x, before.x - 200 / size.width(), 1e-6);
    EXPECT_NEAR(studio.style().camera.center.y, before.y - 100 / size.height(), 1e-6);
    EXPECT_EQ(undoName(), "Change Look");

    // Beside the screen the camera stays where the layout puts it.
    RecordingStudioStyle style = studio.style();
    style.camera.layout = RecordingCameraLayout::beside;
    studio.setStyle(style);
    refresh();
    EXPECT_FALSE(view.draggableCameraRect().has_value());
}

// The preview grades the screen and the camera once, with the look of the moment, as the export
// does; a camera look changed after the recording opened shows at once.
TEST_F(StudioPreviewEditingTest, ThePreviewGradesOnceWithTheCurrentLook) {
    SessionSpec spec;
    spec.camera = true;
    // The camera look of the last recording is the new one's.
    RecordingCameraBubbleSettings remembered;
    remembered.layout = RecordingCameraLayout::bubble;
    remembered.grade = StudioColorGrade{-0.6, 0, 0, 0};
    RememberedStudioLooks(defaults(), {}).rememberCamera(remembered);
    RecordingStudioModel& studio = openLoaded(makeSession(spec));
    ASSERT_TRUE(studio.hasCameraVideo());
    RecordingStudioStyle style = studio.style();
    ASSERT_EQ(style.camera.grade, remembered.grade);
    style.screenGrade = StudioColorGrade{0.5, 0, 0, 0};
    studio.setStyle(style);
    StudioCanvas& view = openCanvas(studio);
    // New pictures from both players.
    studio.seek(2);
    screen->completeSeeks();
    camera->completeSeeks();
    refresh();

    // The players show this grey (the fake's picture), graded once.
    const auto gradedOnce = [](const StudioColorGrade& grade) {
        QImage grey(16, 9, QImage::Format_RGBA8888);
        grey.fill(Qt::gray);
        QImage graded;
        render::StudioColorGradeChain(grade).apply(grey, graded);
        return graded.pixelColor(8, 4);
    };
    const auto shownAt = [&](QPointF point) {
        const QRectF canvas = view.canvasRect();
        const double scale = view.lastFrame().width() / canvas.width();
        return view.lastFrame().pixelColor(((point - canvas.topLeft()) * scale).toPoint());
    };
    const auto expectNear = [](QColor shown, QColor expected) {
        EXPECT_NEAR(shown.red(), expected.red(), 3) << shown.name().toStdString() << " for " << expected.name().toStdString();
        EXPECT_NEAR(shown.blue(), expected.blue(), 3) << shown.name().toStdString() << " for " << expected.name().toStdString();
    };
    const auto bubble = view.draggableCameraRect();
    ASSERT_TRUE(bubble);
    const QPointF screenPoint = view.previewPlacement().card.topLeft() + QPointF(40, 40);
    ASSERT_FALSE(bubble->contains(screenPoint));
    expectNear(shownAt(screenPoint), gradedOnce(style.screenGrade));
    expectNear(shownAt(bubble->center()), gradedOnce(style.camera.grade));

    style = studio.style();
    style.camera.grade = StudioColorGrade{};
    studio.setStyle(style);
    studio.seek(3);
    camera->completeSeeks();
    refresh();
    expectNear(shownAt(bubble->center()), QColor(Qt::gray));
}

// A camera picture landing after the screen's, as on opening a recording, shows on the paused
// preview without anything else having to repaint it.
TEST_F(StudioPreviewEditingTest, ALateCameraPictureRepaintsThePausedPreview) {
    RecordingStudioModel& studio = openLoaded(makeSession(cameraSession()));
    ASSERT_TRUE(studio.hasCameraVideo());
    StudioCanvas& view = openCanvas(studio);
    studio.seek(2);
    screen->completeSeeks();
    refresh();
    const int redraws = view.redrawCount();

    camera->completeSeeks();
    testing_support::waitUntil([&] {
        QApplication::processEvents();
        return view.redrawCount() > redraws;
    }, std::chrono::seconds(2));
    EXPECT_GT(view.redrawCount(), redraws) << "the camera's new picture drew nothing";
}

// Inside a crossfade the preview dissolves the outgoing clip's still into the movie with the
// weight the export gives its held picture; outside it the movie shows alone.
TEST_F(StudioPreviewEditingTest, ACrossfadeDissolvesInThePreview) {
    const fs::path session = makeSession();
    std::vector<platform::MovieFrame> frames;
    for (int k = 0; k < 300; ++k) {
        QImage image(8, 8, QImage::Format_RGBA8888);
        image.fill(QColor(255, 0, 0));
        frames.push_back(platform::MovieFrame{.image = image, .presentationTime = k / 30.0});
    }
    movieReader.setFrames(session / "screen.mov", frames);
    RecordingStudioModel& studio = openLoaded(session);
    studio.setClipTimeline(RecordingClipTimeline{{RecordingClipSegment::make(0, 4), RecordingClipSegment::make(6, 10)}});
    studio.setTransition(RecordingClipTransition::Kind::crossfade, 0.8, studio.clipTimeline().segments[0].id);
    settle();
    ASSERT_EQ(studio.transitionStills().size(), 1u);
    StudioCanvas& view = openCanvas(studio);

    const QColor grey(Qt::gray);  // the fake player's picture
    for (const double t : {4.2, 4.6, 5.5}) {
        SCOPED_TRACE(t);
        studio.seek(t);
        screen->completeSeeks();
        refresh();
        const auto window = studio.clipTimeline().transitionWindow(t);
        const double weight = window ? window->crossfadeOutgoingWeight(t) : 0;
        const QRectF canvas = view.canvasRect();
        const QPointF middle = view.previewPlacement().card.center() - canvas.topLeft();
        const QColor shown = view.lastFrame().pixelColor((middle * view.lastFrame().width() / canvas.width()).toPoint());
        EXPECT_NEAR(shown.red(), weight * 255 + (1 - weight) * grey.red(), 4);
        EXPECT_NEAR(shown.green(), (1 - weight) * grey.green(), 4);
    }
}

// While the crop is edited the whole video shows at the base look, but the backdrop is still the
// one of the clip's own look at the playhead.
TEST_F(StudioPreviewEditingTest, CroppingKeepsTheBackdropOfTheClipsOwnLook) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    RecordingStudioStyle style = studio.style();
    style.background = AnnotationBackgroundStyle{StoredColor{"b", "Blue", 0, 0, 1, 1}};
    style.padding = 0.1;
    studio.setStyle(style);
    studio.splitClip(5);
    settle();
    RecordingPieceLook red;
    red.background = AnnotationBackgroundStyle{StoredColor{"r", "Red", 1, 0, 0, 1}};
    red.padding = 0.2;
    studio.setPieceLooks({{studio.clipTimeline().segments.at(1).id, red}});
    StudioCanvas& view = openCanvas(studio);
    studio.seek(7);
    screen->completeSeeks();
    refresh();
    const auto backdropCorner = [&] { return view.lastFrame().pixelColor(2, 2).name().toStdString(); };
    ASSERT_EQ(backdropCorner(), "#ff0000") << "the second clip's own backdrop";
    const QRectF looked = view.previewPlacement().card;

    studio.beginVideoCrop();
    ASSERT_TRUE(studio.isCroppingVideo());
    refresh();
    EXPECT_EQ(backdropCorner(), "#ff0000") << "the backdrop follows the look moment while cropping";
    EXPECT_GT(view.previewPlacement().card.width(), looked.width())
        << "the card is laid out by the base look's smaller padding";
}

// The paused preview with its marks and the selection's handles, and the transition card, in
// both appearances; kept in KC_SHOTS when it names a folder.
TEST_F(StudioPreviewEditingTest, PicturesInLightAndDark) {
    SessionSpec spec;
    spec.camera = true;
    RecordingStudioModel& studio = openLoaded(makeSession(spec));
    studio.seek(3);
    studio.addAnnotation(StudioAnnotationKind::spotlight);
    studio.addAnnotation(StudioAnnotationKind::arrow);
    studio.addAnnotation(StudioAnnotationKind::box);
    studio.splitClip(5);
    refresh();
    studio.setTransition(RecordingClipTransition::Kind::crossfade, 0.6, studio.clipTimeline().segments.at(0).id);
    refresh();
    std::map<std::string, QImage> pictures;
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        StudioCanvas& view = openCanvas(studio);
        studio.selectAnnotation(render::decodeAnnotations(studio.annotations()).back().id);
        refresh();
        // The selected box shows its corner handles: white centres on the picture.
        const QImage preview = view.grab().toImage();
        const auto handles = view.annotationOverlay()->handlePoints();
        ASSERT_EQ(handles.size(), 4u);
        const qreal ratio = preview.devicePixelRatio();
        for (const QPointF& h : handles) EXPECT_EQ(QColor(preview.pixel((h * ratio).toPoint())), QColor(Qt::white));
        pictures["preview-" + tone] = preview;

        StudioClipTransitionCard card(studio, studio.clipTimeline().segments.at(0).id);
        card.resize(340, card.sizeHint().height());
        // On the side panel's own floor.
        QPalette floor = card.palette();
        floor.setColor(QPalette::Window, appearance == ui::Appearance::dark ? QColor(0x1E1E20) : QColor(0xF5F5F7));
        card.setPalette(floor);
        card.setAutoFillBackground(true);
        card.show();
        QApplication::processEvents();
        pictures["transition-card-" + tone] = card.grab().toImage();
        canvas.reset();
    }
    ui::setAppAppearance(ui::Appearance::light);
    EXPECT_NE(pictures["transition-card-light"], pictures["transition-card-dark"]);
    if (const char* shots = std::getenv("KC_SHOTS")) {
        for (const auto& [name, image] : pictures) {
            EXPECT_TRUE(image.save(QString::fromStdString((fs::path(shots) / (name + ".png")).string())));
        }
    }
}

// While playing, a picture the player hands out is drawn as it comes, not at the next turn of
// the redraw timer (timers don't run here: only the posted repaint does); the timer runs at a
// 60th of a second.
TEST_F(StudioPreviewEditingTest, APictureWhilePlayingIsDrawnAsItComes) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    StudioCanvas& view = openCanvas(studio);
    studio.play();
    refresh();
    ASSERT_TRUE(studio.isPlaying());
    const int before = view.redrawCount();
    studio.seek(4);
    screen->completeSeeks();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    EXPECT_GT(view.redrawCount(), before);
    // Between pictures the timer draws on every 60th of a second.
    EXPECT_TRUE(view.isRedrawTimerRunning());
    const std::chrono::duration<double> sixtieth(1.0 / 60);
    EXPECT_GE(view.redrawInterval(), sixtieth);
    EXPECT_LT(view.redrawInterval(), sixtieth + std::chrono::milliseconds(1));
}

// While playing, a new picture repaints the picture's place alone: the shadow around it and the
// card under the canvas are not painted again for every frame.
TEST_F(StudioPreviewEditingTest, APictureWhilePlayingRepaintsOnlyThePicture) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    StudioCanvas& view = openCanvas(studio);
    studio.play();
    refresh();
    ASSERT_TRUE(studio.isPlaying());
    struct PaintedArea : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } area;
    // The first picture after the start may repaint the whole canvas once; the pictures after it
    // repaint their place alone.
    studio.seek(3);
    screen->completeSeeks();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    view.installEventFilter(&area);
    studio.seek(4);
    screen->completeSeeks();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    view.removeEventFilter(&area);
    ASSERT_FALSE(area.painted.isEmpty());
    const QRect picture = view.canvasRect().toAlignedRect();
    ASSERT_NE(picture, view.rect());
    EXPECT_TRUE(area.painted.boundingRect().adjusted(-1, -1, 1, 1).contains(picture));
    EXPECT_TRUE(picture.adjusted(-1, -1, 1, 1).contains(area.painted.boundingRect()))
        << "painted " << area.painted.boundingRect().width() << "x" << area.painted.boundingRect().height()
        << " for a picture of " << picture.width() << "x" << picture.height();
}

}  // namespace
}  // namespace studio::testing
