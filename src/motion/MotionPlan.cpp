#include "motion/MotionPlan.h"

#include <algorithm>
#include <cmath>

#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/LookThumbnail.h"

namespace motion {

namespace {

constexpr double kMinimumCardSeconds = 0.8;
constexpr double kOpeningSeconds = 1.1;
constexpr double kEndingSeconds = 1.0;
constexpr double kMinimumHoldSeconds = 0.1;

// Halves away from zero: the truncation of x + (the largest double below ½) with x's sign,
// so 0.49999999999999994 itself does not round up.
double planRoundedHalfAway(double x) {
    return std::copysign(std::trunc(std::abs(x) + 0.49999999999999994), x);
}

MotionShot standardShot(double x, double y, double zoom, annotation::TiltPreset angle,
                        double hold) {
    MotionShot shot;
    shot.focus = {x, y};
    shot.zoom = zoom;
    shot.angle = angle;
    shot.hold = hold;
    return shot;
}

}  // namespace

double MotionRange::held(double value) const {
    return std::isnan(value) ? lo : std::clamp(value, lo, hi);
}

double moveLength(MotionPace pace) {
    switch (pace) {
        case MotionPace::quick:
            return 0.7;
        case MotionPace::normal:
            return 1.0;
        case MotionPace::slow:
            return 1.5;
    }
    return 1.0;
}

const MotionPlan& MotionPlan::standard() {
    static const MotionPlan plan = [] {
        using annotation::TiltPreset;
        MotionPlan made;
        made.shots = {standardShot(0.5, 0.5, 1.0, TiltPreset::hero, 1.0),
                      standardShot(0.3, 0.35, 1.8, TiltPreset::left, 1.4),
                      standardShot(0.68, 0.62, 2.0, TiltPreset::right, 1.4),
                      standardShot(0.5, 0.5, 1.0, TiltPreset::flat, 1.2)};
        return made;
    }();
    return plan;
}

double MotionPlan::snapped(double length) const {
    if (!beat || !(*beat > 0)) return length;
    return std::max(planRoundedHalfAway(length / *beat), 1.0) * *beat;
}

double MotionPlan::cardDuration(const MotionCard& card) const {
    if (card.isSkipped()) return 0;
    return snapped(std::max(card.duration, kMinimumCardSeconds));
}

double MotionPlan::openingDuration() const {
    return opening == MotionOpening::none ? 0 : snapped(kOpeningSeconds);
}

double MotionPlan::holdDuration(const MotionShot& shot) const {
    return snapped(std::max(shot.hold, kMinimumHoldSeconds));
}

double MotionPlan::moveDuration() const { return snapped(moveLength(pace)); }

double MotionPlan::endingDuration() const {
    return ending == MotionEnding::none ? 0 : kEndingSeconds;
}

double MotionPlan::shotsDuration() const {
    if (shots.empty()) return 0;
    double sum = 0;
    for (const MotionShot& shot : shots) sum += holdDuration(shot);
    return sum + double(shots.size() - 1) * moveDuration();
}

double MotionPlan::cameraDuration() const {
    if (shots.empty()) return 0;
    return openingDuration() + shotsDuration() + endingDuration();
}

double MotionPlan::totalDuration() const {
    if (shots.empty()) return 0;
    return introDuration() + cameraDuration() + outroDuration();
}

double MotionPlan::startTime(std::size_t index) const {
    double time = introDuration() + openingDuration();
    const double move = moveDuration();
    for (std::size_t i = 0; i < std::min(index, shots.size()); ++i) {
        time += holdDuration(shots[i]) + move;
    }
    return time;
}

annotation::AnnotationBackgroundSettings backgroundSettings(
    MotionShape shape, const annotation::AnnotationBackgroundSettings& look) {
    using Aspect = annotation::AnnotationBackgroundAspectRatio;
    annotation::AnnotationBackgroundSettings settings = look;
    if (settings.style.isNone()) settings.style = annotation::defaultBackdrop();
    switch (shape) {
        case MotionShape::look:
            break;
        case MotionShape::wide:
            settings.aspectRatio = Aspect::sixteenNine;
            break;
        case MotionShape::square:
            settings.aspectRatio = Aspect::square;
            break;
        case MotionShape::portrait:
            settings.aspectRatio = Aspect::fourFive;
            break;
        case MotionShape::tall:
            settings.aspectRatio = Aspect::nineSixteen;
            break;
    }
    settings.camera = annotation::AnnotationCameraSettings{};
    return settings;
}

annotation::AnnotationBackgroundSettings backgroundSettings(
    MotionShape shape, const annotation::AnnotationBackgroundSettings& look, QSizeF imageSize) {
    using Aspect = annotation::AnnotationBackgroundAspectRatio;
    annotation::AnnotationBackgroundSettings settings = backgroundSettings(shape, look);
    if (shape != MotionShape::look || settings.aspectRatio != Aspect::automatic) return settings;
    const QSizeF canvas = settings.metrics(imageSize).canvasSize;
    if (!(canvas.width() > 0) || !(canvas.height() > 0)) return settings;
    constexpr double kWidest = 16.0 / 9.0;
    const double aspect = canvas.width() / canvas.height();
    if (aspect > kWidest) settings.aspectRatio = Aspect::sixteenNine;
    if (aspect < 1 / kWidest) settings.aspectRatio = Aspect::nineSixteen;
    return settings;
}

}  // namespace motion
