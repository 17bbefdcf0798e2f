#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVariantAnimation>
#include <QWidget>

#include "annotation/editor/CanvasPassGeometry.h"
#include "annotation/editor/look/CardDrawing.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "ui/Motion.h"

class QNativeGestureEvent;

namespace annotation {

class AnnoCanvasView;
class AnnotationBackgroundStageFill;
class AnnotationCropOverlay;
class AnnotationEditorModel;
class CanvasLayerCache;

// The cursor the canvas last chose.
enum class AnnotationCanvasCursor { arrow, placement, openHand, closedHand, text };

// A pointer over the canvas: in view points, and carried back through the tilt onto the flat
// scene (none off the scene or behind the camera).
struct CanvasPointer {
    QPointF screen;
    std::optional<QPointF> plane;
    bool operator==(const CanvasPointer&) const = default;
};

// The last exact render of the scene and the key it was made for.
struct AnnotationSceneSettleResult {
    AnnotationSceneSettleKey key;
    QImage image;  // device pixels, its pixel ratio the canvas's display scale
};

// Where the canvas's delayed renders and their results go.
struct AnnotationCanvasServices {
    foundation::MainThreadPoster& poster;
    // Nothing given: a scheduler on the Qt event loop, owned by the canvas.
    foundation::Scheduler* scheduler = nullptr;
    // Nothing given: the one render worker all editor windows share.
    foundation::SerialQueue* worker = nullptr;
};

// The screenshot editor's working surface: the picture on its look (backdrop, card, frame,
// shadow, 3D tilt) with the engine's marks, fitted, zoomed about the pointer and panned; the
// cursor tells what a press will do; a pause after an edit swaps the live look of a bleeding
// blur for its exact render; crop mode lays the crop overlay over the picture. One widget
// paints every layer with QPainter; the tilt is a projective transform. Every edit goes
// through the model and its engine; the canvas keeps only view state. Main thread only.
class AnnotationCanvas : public QWidget {
    Q_OBJECT

public:
    AnnotationCanvas(AnnotationEditorModel& model, AnnotationCanvasServices services,
                     QWidget* parent = nullptr);
    ~AnnotationCanvas() override;

    // Told when the user begins a pointer interaction on the canvas.
    std::function<void()> onEditorAction;
    // Whether the canvas fills its floor and dot grid itself (true) or lets the card it lies
    // on show through (the editor layout draws that card).
    void setDrawsFloor(bool draws);
    bool drawsFloor() const { return m_drawsFloor; }
    // How far up from the bottom the owner's controls over the canvas reach: a fitted picture
    // keeps clear of them.
    void setBottomControlsReach(double reach);
    // Off in the Motion mode, where the film plays over the picture: clicks, drags, the wheel and
    // pinches go past the canvas and change no mark; the keys still reach it.
    void setTakesPointerInput(bool takes);
    bool takesPointerInput() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }

    // The values of the current pass (rebuilt whenever the model or the view changes).
    const CanvasPass& pass() const { return *m_pass; }
    // The picture's frame on the flat scene, in view points.
    QRectF imageFrame() const;
    double displayScale() const;
    AnnotationCanvasCursor currentCursor() const { return m_currentCursor; }
    bool hasActiveInteraction() const { return m_hasActiveInteraction; }
    const std::optional<CanvasPointer>& hoveredPointer() const { return m_hoveredPointer; }
    const std::optional<AnnotationSceneSettleResult>& settledScene() const { return m_settledScene; }
    const std::optional<QImage>& progressivelyBlurredImage() const {
        return m_progressivelyBlurredImage;
    }
    // The picture reduced to the pixels it covers, as last drawn (null before a reduction).
    const QImage& reducedPicture() const { return m_shownPicture; }
    AnnoCanvasView* marks() const { return m_pictureMarks; }
    AnnoCanvasView* canvasMarks() const { return m_canvasMarks; }
    AnnotationCropOverlay* cropOverlay() const { return m_cropOverlay; }
    const AnnotationBackgroundStageFill& stageFill() const { return *m_stageFill; }
    // Works the pass out again and hands it to the layers (after a change of the model).
    void refresh();
    // The look the canvas draws: the model's, or one on its way there while a change the panels
    // animate moves on screen (on the motion clock's frames).
    AnnotationBackgroundSettings shownLook() const;
    bool isMovingLook() const { return m_lookFrom.has_value(); }
    ui::MotionTicker& lookMotion() { return m_lookTicker; }
    // Paints every layer into `painter` as the widget shows them (also for tests and
    // benchmarks).
    void render(QPainter& painter);

signals:
    // The pass was worked out again (the picture's frame may have moved).
    void passChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    // One delayed, cancellable background render: a new key cancels the delay and the job of
    // the old one.
    struct RenderTask {
        foundation::ScheduledTask delay;
        foundation::CancellationSeries jobs;
        void cancel() {
            delay.cancel();
            jobs.cancel();
        }
    };

    CanvasPassInputs passInputs() const;
    void updateLayers();
    // The part of the view an opaque backdrop covers in this pass, where the floor needn't be
    // drawn; empty when there is none.
    QRect floorHiddenRect() const;
    void paintScene(QPainter& painter, bool clipToCanvas);
    void paintBleedScene(QPainter& painter);
    void paintBleedCopies(QPainter& painter, const QImage& scene);
    void paintFlatCard(QPainter& painter, const QImage& shown);
    // The canvas as it lies on the device before a tilt joins the painter's transform: the
    // painter's world and device transforms then, and the device pixels open to the card.
    struct FlatView {
        QTransform world;
        QTransform device;
        QRect limit;
    };
    void paintTiltedCard(QPainter& painter, const QImage& shown, const FlatView& flat);
    // The tilted layer, with the ground shadow under it, warped into a kept scratch image and
    // copied onto the painter untransformed: the painter's own perspective drawing divides at
    // every pixel and takes several times longer. False, with nothing drawn, when it can't go
    // this way (a corner behind the camera).
    bool warpTiltedLayer(QPainter& painter, const QImage& layer, const QRectF& area,
                         const FlatView& flat);
    // The ground shadow under the painter's transform, or under the flat canvas's.
    void paintGroundShadow(QPainter& painter);
    void paintGroundShadow(QPainter& painter, const FlatView& flat);
    // `shown` reduced to `target` pixels, kept until the picture or the size changes; `shown`
    // itself when it is no larger.
    const QImage& reducedPicture(const QImage& shown, QSize target);

    // Pointer input and cursors.
    void press(QPointF location);
    void move(QPointF location);
    void release(QPointF location);
    // Ends a drag in progress where the pointer was last seen, as its release would.
    void endDrag();
    void hover(QPointF location);
    void chooseCursor(const CanvasPointer& pointer);
    void applyCursor(AnnotationCanvasCursor cursor);
    bool pinchGesture(QNativeGestureEvent* event);

    // Background renders.
    void updateRenderTasks();
    void startBlurPreview(const AnnotationProgressiveBlurPreviewKey& key);
    void startSettle(const AnnotationSceneSettleKey& key);
    void dropRenders();

    AnnotationEditorModel& m_model;
    foundation::MainThreadPoster& m_poster;
    std::unique_ptr<foundation::Scheduler> m_ownScheduler;
    foundation::Scheduler& m_scheduler;
    foundation::SerialQueue& m_worker;

    std::optional<CanvasPass> m_pass;
    AnnoCanvasView* m_pictureMarks = nullptr;
    AnnoCanvasView* m_canvasMarks = nullptr;
    AnnotationCropOverlay* m_cropOverlay = nullptr;
    std::unique_ptr<AnnotationBackgroundStageFill> m_stageFill;
    std::unique_ptr<CanvasLayerCache> m_backdropLayer;  // the card; with the picture when tilted
    double m_tiltedLayerRatio = 0;
    std::optional<std::uint64_t> m_groundShadowKey;
    std::optional<ShapeShadowImage> m_groundShadow;
    QRectF m_groundShadowClip;
    QImage m_tiltScratch;  // the tilted layer as last warped
    std::unique_ptr<CanvasLayerCache> m_dotLayer;
    bool m_drawsFloor = true;
    double m_bottomControlsReach = 0;
    std::pair<qint64, QSize> m_shownPictureKey;
    QImage m_shownPicture;
    bool m_refreshing = false;

    bool m_hasActiveInteraction = false;
    std::optional<QPointF> m_dragStart;  // while the left button is down
    QPointF m_dragPoint;                  // where the interaction's pointer was last seen
    std::optional<CanvasPointer> m_hoveredPointer;
    AnnotationCanvasCursor m_currentCursor = AnnotationCanvasCursor::arrow;
    double m_pinchMagnification = 0;
    bool m_pinching = false;
    bool m_suppressScrollMomentum = false;

    std::optional<QImage> m_progressivelyBlurredImage;
    std::optional<CanvasPictureID> m_progressivelyBlurredSourceID;
    std::optional<AnnotationSceneSettleResult> m_settledScene;
    std::optional<AnnotationProgressiveBlurPreviewKey> m_blurKey;
    std::optional<AnnotationSceneSettleKey> m_settleTaskKey;
    RenderTask m_blurTask;
    RenderTask m_settleTask;
    QVariantAnimation m_settleFade;
    // A change of look on its way: from the look shown when it came, along `m_lookProgress`.
    void startLookTransition();
    bool stepLookTransition(double seconds);
    std::optional<AnnotationBackgroundSettings> m_lookFrom;
    AnnotationBackgroundSettings m_lastShownLook;
    ui::MotionValue m_lookProgress{1};
    ui::MotionTicker m_lookTicker;
    foundation::Lifetime m_lifetime;
};

}  // namespace annotation
