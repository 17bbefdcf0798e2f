#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "studio/render/StudioAnnotation.h"

class QPainter;

namespace studio {

class RecordingStudioModel;

// Where the paused preview's picture lies, in the overlay's coordinates (the canvas's): the
// card, the whole video frame at the current zoom, the card's tilt (none when flat) and the
// recording time shown.
struct StudioPreviewPlacement {
    QRectF card;
    QRectF video;
    std::optional<annotation::AnnotationCameraProjection> projection;
    double sourceTime = 0;
};

enum class StudioAnnotationCorner { topLeft, topRight, bottomLeft, bottomRight };
inline constexpr StudioAnnotationCorner kStudioAnnotationCorners[] = {
    StudioAnnotationCorner::topLeft, StudioAnnotationCorner::topRight, StudioAnnotationCorner::bottomLeft,
    StudioAnnotationCorner::bottomRight};

// A flat path carried through the tilt: points mapped, each curve as 8 straight segments (what
// a projected path draws: the outline and the hit areas are carried through it).
QPainterPath projectedPath(const QPainterPath& path, const std::optional<annotation::AnnotationCameraProjection>& projection);
QPointF projectedPoint(QPointF point, const std::optional<annotation::AnnotationCameraProjection>& projection);
// What a mark covers on screen: an arrow's ends grown by 12, a label's pill, else its rect.
QRectF annotationScreenBounds(const render::StudioAnnotation& mark, const QRectF& video);
// The area that grabs a mark, in the overlay's coordinates: a 22-point band along an arrow, an
// 18-point band along a box's border, else its bounds at least 16 × 16; clipped to the card,
// then tilted.
struct StudioAnnotationHitShape {
    render::StudioAnnotation annotation;
    QRectF frame;  // the whole video at the current zoom
    QRectF card;
    std::optional<annotation::AnnotationCameraProjection> projection;

    static StudioAnnotationHitShape of(const render::StudioAnnotation& mark, const StudioPreviewPlacement& placement) {
        return {mark, placement.video, placement.card, placement.projection};
    }
    QPainterPath path() const;
};

// The drag handle: a white disc 12 across in a 2-point accent ring over a soft shadow, grabbed
// anywhere in the 26-point circle around it.
struct StudioAnnotationHandle {
    static constexpr double kHitRadius = 13;
    static void paint(QPainter& painter, QPointF centre, const QColor& accent);
};
// The marks that can be grabbed now, in model order: within their span (±0.5 ms) and touching the card.
std::vector<render::StudioAnnotation> grabbableAnnotations(const std::vector<render::StudioAnnotation>& marks,
                                                           const StudioPreviewPlacement& placement);
// The pointer's travel since the drag began, on the flat card: carried back through the tilt
// when there is one; nothing moves when either point lies behind the card plane.
QPointF annotationDragOffset(QPointF start, QPointF now, const std::optional<annotation::AnnotationCameraProjection>& projection);

// The three drags, from the mark as it was when the drag began and the travel `d` in points on a
// video `size` wide and high.
render::StudioAnnotation movedAnnotation(const render::StudioAnnotation& base, QPointF d, QSizeF size);
render::StudioAnnotation resizedAnnotation(const render::StudioAnnotation& base, StudioAnnotationCorner corner, QPointF d,
                                           QSizeF size);
render::StudioAnnotation aimedAnnotation(const render::StudioAnnotation& base, bool head, QPointF d, QSizeF size);

// Selects, moves, resizes and aims the marks of the paused preview, lying over the whole
// canvas. Each mark present now is grabbed by its hit area (a tap selects it, a drag moves it);
// the selected one shows a dashed outline and its handles (corners, or an arrow's two ends).
// A whole drag is one undo step. Clicks on nothing pass to the canvas below.
class StudioAnnotationEditOverlay : public QWidget {
    Q_OBJECT

public:
    StudioAnnotationEditOverlay(RecordingStudioModel& model, std::function<StudioPreviewPlacement()> placement,
                                QWidget* parent = nullptr);

    StudioPreviewPlacement placement() const { return m_placement(); }
    // The selected mark's handles, in this widget: corners in corner order, or tail then head.
    std::vector<QPointF> handlePoints() const;
    // The dashed outline drawn around the selected mark; empty when it shows none.
    QPainterPath selectionOutline() const;
    bool isDragging() const { return m_dragBase.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Grip { move, corner, tail, head };
    struct Press {
        render::StudioAnnotation mark;
        Grip grip = Grip::move;
        StudioAnnotationCorner corner = StudioAnnotationCorner::topLeft;
        QPointF start;
        bool started = false;
    };
    std::optional<render::StudioAnnotation> selectedGrabbable(const StudioPreviewPlacement& placement) const;
    std::optional<Press> pressAt(QPointF point) const;
    void change(QPointF location);
    // The end of a drag under way: the base let go, then one undo step under the drag's name.
    void endDrag();

    RecordingStudioModel& m_model;
    std::function<StudioPreviewPlacement()> m_placement;
    std::optional<Press> m_press;
    std::optional<render::StudioAnnotation> m_dragBase;
};

}  // namespace studio
