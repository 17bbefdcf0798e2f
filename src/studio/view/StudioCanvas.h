#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "annotation/engine/CropGeometry.h"
#include "studio/model/StudioProperty.h"
#include "studio/render/StudioFrameCompositor.h"
#include "studio/render/StudioTransitionBlender.h"
#include "studio/view/StudioAnnotationEditOverlay.h"
#include "studio/view/StudioCutoutCameraPump.h"
#include "ui/Motion.h"

namespace annotation {
class CropResolutionBadge;
}

namespace studio {

class RecordingStudioModel;

// Where a dragged camera may stand: its estimated extent (at least 24 points a side, shaped by
// its layout) stays inside the canvas, in unit canvas coordinates.
UnitPoint clampedCameraCenter(UnitPoint point, const RecordingCameraBubbleSettings& camera, QSizeF canvas);

// What the crop overlay writes: the model's crop commands in the window, a recording fake in tests.
struct VideoCropTarget {
    std::function<QRectF()> workingCrop;  // unit video space
    std::function<annotation::CropAspectRatio()> aspect;
    std::function<void(const QRectF& start, QPointF offset)> moveWorkingCrop;
    std::function<void(annotation::CropHandle, QPointF point)> dragWorkingCropHandle;
};

// The crop rectangle over the whole video while the crop is edited: the shade outside it, a
// thirds grid, the border, the move area and the handles (eight when freeform, else the
// corners). Drags write the working crop at once, measured in this widget's points (the
// canvas's coordinates).
class VideoCropOverlay : public QWidget {
    Q_OBJECT

public:
    VideoCropOverlay(VideoCropTarget target, QWidget* parent = nullptr);

    // Where the whole video lies in this widget.
    void setVideoFrame(const QRectF& frame);
    QRectF videoFrame() const { return m_videoFrame; }
    // The crop on the widget, from the working crop standardised.
    QRectF cropRect() const;
    std::vector<annotation::CropHandle> handles() const;
    QPointF handlePoint(annotation::CropHandle handle) const;
    // The handle, or the move area (none), under a point; nothing outside both.
    std::optional<std::optional<annotation::CropHandle>> hitTest(QPointF point) const;
    // The next change of the working crop (a new shape, a reset) moves the drawn rectangle from
    // where it is drawn now to the new one along `curve`; drags follow at once. Handles and hits
    // are the new rectangle's throughout.
    void moveToNextCrop(const ui::MotionValue::Curve& curve);
    // The crop as drawn now, on the widget.
    QRectF drawnCropRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VideoCropTarget m_target;
    QRectF m_videoFrame;
    // The drag under way: a handle's, or the move (no handle) from where it began.
    struct Drag {
        std::optional<annotation::CropHandle> handle;
        QPointF origin;
    };
    std::optional<Drag> m_drag;
    std::optional<QRectF> m_moveStartCrop;
    // A move to the next crop under way: from this unit rectangle, 0 … 1 of the way.
    QRectF m_movesFrom;
    ui::MotionAnimation* m_move = nullptr;
};

// When the playing preview redraws. Each new picture of the movie is drawn as it comes; between
// pictures the redraw timer turns every 60th of a second and draws the overlays on (the pointer,
// the captions) at the player's time. A turn that falls less than a turn before the next picture
// is due draws nothing, so that the picture does it: a 24 fps movie is drawn 48 times a second,
// not 72, a 30 fps one 60 times, and no movie up to 60 fps more than 62 times (at 31 fps).
class PreviewRedrawSchedule {
public:
    using Clock = std::chrono::steady_clock;
    // The least time between two redraws of the timer: a 60th of a second, rounded up to the
    // timer's whole milliseconds.
    static constexpr std::chrono::milliseconds kInterval =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(1.0 / 60));

    // Playing started or stopped: what was learnt of the pictures' pace is forgotten.
    void reset();
    // A new picture was drawn at `now`; the timer starts its turns afresh from here.
    void pictureShown(Clock::time_point now);
    // The timer's turn at `now`: whether it draws.
    bool drawsOnTurn(Clock::time_point now) const;

private:
    std::optional<Clock::time_point> m_lastPicture;
    std::optional<Clock::duration> m_picturePeriod;  // between the last two pictures
};

// The Studio's preview: the edited picture of the moment drawn by the frame renderer over the
// screen player's latest frame, fitted to the export's shape in the space offered, rounded and
// shadowed; the crop overlay and its resolution badge while the crop is edited, the annotation
// overlay while paused. A floating camera is dragged to a new place. A popped-out camera whose
// frame holds no one says "No person found" where the person would be. Redraws on a 1/60 s
// timer while playing and on model changes while paused.
class StudioCanvas : public QWidget {
    Q_OBJECT

public:
    StudioCanvas(RecordingStudioModel& model, QWidget* parent = nullptr);
    ~StudioCanvas() override;

    // Where the canvas lies in this widget.
    QRectF canvasRect() const;
    VideoCropOverlay* cropOverlay() const { return m_cropOverlay; }
    annotation::CropResolutionBadge* cropBadge() const { return m_badge; }
    StudioAnnotationEditOverlay* annotationOverlay() const { return m_annotationOverlay; }
    // Where the last composed picture put the card, the video and the tilt, in the canvas's
    // coordinates (the overlays'; origin at the canvas's top-left).
    const StudioPreviewPlacement& previewPlacement() const { return m_placement; }
    // The camera bubble of the last composed picture, in the canvas's coordinates, when it can
    // be dragged (a floating layout, no camera moment shaping it); none otherwise.
    std::optional<QRectF> draggableCameraRect() const;
    // The "No person found" note over a popped-out camera; shown only while it says so.
    QWidget* noPersonHint() const { return m_noPersonHint; }
    bool isRedrawTimerRunning() const { return m_timer.isActive(); }
    std::chrono::milliseconds redrawInterval() const { return m_timer.intervalAsDuration(); }
    int redrawCount() const { return m_redraws; }
    // The live cut-out of the camera; none without a person segmentation.
    StudioCutoutCameraPump* cameraPump() const { return m_cameraPump.get(); }
    // The longest time one paint took since the canvas was made or the last reset.
    std::chrono::nanoseconds longestPaint() const { return m_longestPaint; }
    void resetLongestPaint() { m_longestPaint = {}; }
    // The last composed picture (canvas pixels).
    const QImage& lastFrame() const { return m_frame; }

    // Composes the frame for the model's current moment at `pixels`; what paintEvent draws.
    void compose(QSize pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void modelChanged(StudioProperty property);
    void pictureArrived();
    void redrawTimerTurned();
    // While playing, a new picture repaints only where the picture lies: the shadow around it
    // and the card under it stay.
    void updatePicture();
    void placeOverlays();
    render::StudioFrameCompositorConfiguration configuration(QSize pixels) const;
    void updatePlacement(double scale, double editorTime);
    // Runs the camera pump while the camera shows a live effect at `editorTime`, with that effect.
    void updateCameraPump(double editorTime);

    RecordingStudioModel& m_model;
    QTimer m_timer;
    PreviewRedrawSchedule m_schedule;
    std::unique_ptr<render::StudioFrameCompositor> m_compositor;
    render::StudioTransitionBlender m_blender;
    // Cuts out the camera off the main thread; the compositor draws its newest picture.
    std::unique_ptr<StudioCutoutCameraPump> m_cameraPump;
    QSize m_compositorSize;
    bool m_configurationDirty = true;
    QImage m_frame;
    QRect m_pictureRect;  // where the last paint put the picture, in this widget
    QImage m_shadow;  // the soft shadow around a card of m_shadowCard's size
    QSizeF m_shadowCard;
    QImage m_placeholder;
    VideoCropOverlay* m_cropOverlay = nullptr;
    annotation::CropResolutionBadge* m_badge = nullptr;
    StudioAnnotationEditOverlay* m_annotationOverlay = nullptr;
    StudioPreviewPlacement m_placement;
    std::optional<QRectF> m_bubbleRect;  // canvas coordinates, of the last picture
    QWidget* m_noPersonHint = nullptr;
    // The camera drag: where the press fell, and the centre it started from once it moves.
    struct CameraDrag {
        QPointF press;
        std::optional<UnitPoint> startCenter;
    };
    std::optional<CameraDrag> m_cameraDrag;
    int m_redraws = 0;
    std::chrono::nanoseconds m_longestPaint{0};
};

}  // namespace studio
