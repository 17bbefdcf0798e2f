#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "motion/MotionPlan.h"

namespace motion {

// What the camera path reads of a look's layout: the canvas size and where the screenshot
// lies on it (canvas units, y down).
struct MotionLayout {
    QSizeF canvasSize;
    QRectF imageFrame;

    // The layout of a picture of `imageSize` under `settings` as a film lays it out (its camera
    // zoom at 0.999, so the look always has a backdrop scene around the card).
    static MotionLayout make(const annotation::AnnotationBackgroundSettings& settings,
                             QSizeF imageSize);
};

// The camera path of a film: which shot is held or which move is under way, the drift of a
// held shot, eased moves (with a pull-back between two far close-ups), the opening and ending
// moves, and a Gaussian smoothing of the whole path. Pure functions, any thread.

// The ease of a `snappy` move: arrives at 80 % of the move, overshoots by up to 4.8 % and
// settles at exactly 1.
double snappyEase(double x);

// The camera aimed at `focus` (unit point of the screenshot) at `zoom` (held to 0.4…2.5) with
// the tilt of `base`: no pan at zoom 1 or below, the full pan from 1.5; the focus is pulled in
// so the visible window stays on the picture.
annotation::AnnotationCameraSettings aimedCamera(annotation::UnitPoint focus, double zoom,
                                                 const annotation::AnnotationCameraSettings& base,
                                                 const MotionLayout& layout);

// Where a canvas point lands under the camera, its pan included.
QPointF projectedPoint(QPointF point, const annotation::AnnotationCameraSettings& camera,
                       const MotionLayout& layout);

// The camera of one shot: its tilt preset aimed at its focus, the zoom growing by up to 3.5 %
// with `drift` (0…1).
annotation::AnnotationCameraSettings shotCamera(const MotionShot& shot, double drift,
                                                const MotionLayout& layout);

// The camera at `time` seconds after the opening, over the shots alone; none without shots.
std::optional<annotation::AnnotationCameraSettings> sequenceCamera(const MotionPlan& plan,
                                                                   double time,
                                                                   const MotionLayout& layout);
// The camera at `time` of the film before smoothing; none without shots.
std::optional<annotation::AnnotationCameraSettings> rawCamera(const MotionPlan& plan, double time,
                                                              const MotionLayout& layout);
// The smoothed camera at `time` of the film; none without shots. What preview and frames use.
std::optional<annotation::AnnotationCameraSettings> camera(const MotionPlan& plan, double time,
                                                           const MotionLayout& layout);
// The camera moves noticeably over the next 1/60 s.
bool isCameraMoving(const MotionPlan& plan, double time, const MotionLayout& layout);

// The camera path of one plan on one layout, with what every instant of it shares worked out
// once: the plan's lengths, and for every move its two end cameras and where the next shot's
// focus shows under them. Keeps a reference to `plan`, which must outlive it. Immutable after
// construction; any thread.
class MotionCameraPath {
public:
    MotionCameraPath(const MotionPlan& plan, const MotionLayout& layout);

    std::optional<annotation::AnnotationCameraSettings> sequenceCamera(double time) const;
    std::optional<annotation::AnnotationCameraSettings> rawCamera(double time) const;
    std::optional<annotation::AnnotationCameraSettings> camera(double time) const;
    bool isCameraMoving(double time) const;

private:
    struct Move {
        annotation::AnnotationCameraSettings from, to;
        QPointF target;      // the next shot's focus on the canvas
        QPointF fromTarget;  // where it shows under `from`
        QPointF toTarget;    // and under `to`
        double dip = 0;      // how far a move between far close-ups pulls back half-way
    };

    annotation::AnnotationCameraSettings moveCamera(std::size_t index, double progress) const;

    const MotionPlan& m_plan;
    MotionLayout m_layout;
    std::vector<double> m_holds;
    double m_move = 0;
    double m_intro = 0;
    double m_opening = 0;
    double m_shots = 0;
    double m_cameraDuration = 0;
    double m_total = 0;
    double m_sigma = 0;
    std::vector<Move> m_moves;  // move i goes from shot i to shot i + 1
};

// How many raw cameras one smoothed camera averages (131 for a `normal`, `smooth` plan).
int smoothingSampleCount(const MotionPlan& plan);

}  // namespace motion
