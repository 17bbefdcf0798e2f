#pragma once

#include <optional>

#include <QRectF>
#include <QWidget>

#include "annotation/engine/CropGeometry.h"

namespace ui {
class MotionAnimation;
}

namespace annotation {

class AnnotationEditorModel;

// The look of a crop being edited, in `painter`'s coordinates: the picture outside `crop`
// within `imageFrame` darkened, a rule-of-thirds grid and a border inside the crop, and the
// handles of `aspect` with their soft shadows. The picture editor's and the Studio's crops.
void paintCropFrame(QPainter& painter, const QRectF& imageFrame, const QRectF& crop, CropAspectRatio aspect);

// Crop mode's layer over the picture: dims what the crop will remove, draws the crop rectangle
// with a rule-of-thirds grid and its handles, moves the rectangle by a drag inside it and
// resizes it by a drag on a handle, handing every change to the model. A press anywhere else
// goes on to the canvas beneath. Covers the canvas and uses its coordinates. A new rectangle that
// the model sets by itself (a new crop shape, Reset) is reached along a short spring, and the
// layer fades in as crop mode begins. Main thread only.
class AnnotationCropOverlay : public QWidget {
    Q_OBJECT

public:
    AnnotationCropOverlay(AnnotationEditorModel& model, QWidget* parent = nullptr);

    // The picture's frame in the canvas's coordinates.
    void setImageFrame(const QRectF& imageFrame);
    QRectF imageFrame() const { return m_imageFrame; }
    // The crop rectangle as drawn now, on its way to the model's.
    QRectF cropRectInView() const;
    QRectF shownCropRect() const;
    bool isRefitting() const;
    // The layer's opacity now, 0 … 1: it fades in as crop mode begins.
    double presence() const;
    // The handle whose 30-point hit square holds the point, topmost first.
    std::optional<CropHandle> handleAt(QPointF point) const;
    // Inside the move area (at least one point wide and high).
    bool isInMoveArea(QPointF point) const;
    // Paints the overlay into any painter in the canvas's coordinates.
    void render(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, move, handle };

    AnnotationEditorModel& m_model;
    QRectF m_imageFrame;
    Drag m_drag = Drag::none;
    CropHandle m_handle = CropHandle::topLeft;
    QPointF m_pressPoint;
    std::optional<QRectF> m_moveStartCrop;
    // The rectangle as drawn moves from `m_refitFrom` to `m_refitTo`, the model's, along
    // `m_refit` (0 … 1).
    QRectF m_refitFrom;
    QRectF m_refitTo;
    ui::MotionAnimation* m_refit;
    ui::MotionAnimation* m_presence;
};

}  // namespace annotation
