#include "studio/zoom/ViewportTimeline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "recorder/KeystrokeCaptionTimeline.h"
#include "studio/zoom/ZoomTargets.h"

namespace studio::zoom {

namespace {

using recorder::DampedSpring;

constexpr double kStep = 1.0 / ViewportTimeline::sampleRate;

struct Tuning {
    double stiffness;
    double damping;
    double mass;
};

constexpr Tuning kZoomPreviewSpring{49, 14, 1};
constexpr Tuning kAimSpring{200, 28.284271247461902, 1};
constexpr Tuning kSettleSpring{200, 42.42640687119285, 2.25};
constexpr Tuning kZoomSpring{110.25, 31.5, 2.25};
constexpr Tuning kSnappyZoomSpring{320, 26.832815729997478, 2.25};

void step(DampedSpring& spring, double goal, const Tuning& tuning) {
    if (tuning.mass > 0) {
        spring.velocity += ((goal - spring.position) * tuning.stiffness - tuning.damping * spring.velocity) /
                           tuning.mass * kStep;
        spring.position += spring.velocity * kStep;
    } else {
        spring.velocity = 0;
        spring.position = goal;
    }
}

void place(DampedSpring& spring, double goal) { spring = DampedSpring{goal, 0}; }

std::array<double, 4> values(const CardAngle& angle) {
    return {angle.rotationX, angle.rotationY, angle.roll, angle.fieldOfView};
}

constexpr double kSettledAmount = 0.001998002662673058;  // ln(1.002)

}  // namespace

ViewportTimeline::ViewportTimeline() : m_state(std::make_shared<State>()) {
    m_state->samples = Samples{{ViewportFrame{}}, {CardAngle::flat()}, {0}};
    m_state->built = true;
}

const ViewportTimeline& ViewportTimeline::empty() {
    static const ViewportTimeline timeline;
    return timeline;
}

ViewportTimeline::ViewportTimeline(const std::vector<ZoomCue>& cues,
                                   const recorder::PointerCaptureFile& pointerCapture,
                                   const studio::RecordingClipTimeline& clipTimeline)
    : ViewportTimeline() {
    const double d = clipTimeline.duration();
    if (!(d > 0) || !std::isfinite(d)) return;
    recorder::PointerCaptureFile pointer;
    pointer.travel = pointerCapture.travel;
    pointer.presses = pointerCapture.presses;
    pointer.keystrokes = pointerCapture.keystrokes;
    m_state = std::make_shared<State>();
    m_state->inputs = Inputs{cues, std::move(pointer), clipTimeline};
    m_duration = d;
}

bool ViewportTimeline::isBuilt() const { return m_state->built.load(std::memory_order_acquire); }

const ViewportTimeline::Samples& ViewportTimeline::samples() const {
    State& state = *m_state;
    if (!state.built.load(std::memory_order_acquire)) {
        std::call_once(state.once, [&state, this] {
            if (state.inputs) {
                state.samples = build(*state.inputs, m_duration);
                state.inputs.reset();
            }
            state.built.store(true, std::memory_order_release);
        });
    }
    return state.samples;
}

bool ViewportTimeline::operator==(const ViewportTimeline& other) const {
    if (m_state == other.m_state) return true;
    const Samples& a = samples();
    const Samples& b = other.samples();
    return m_duration == other.m_duration && a.frames == b.frames && a.angles == b.angles &&
           a.zoomAmounts == b.zoomAmounts;
}

ViewportTimeline::Samples ViewportTimeline::build(const Inputs& inputs, double d) {
    const std::vector<ZoomCue>& cues = inputs.cues;
    const recorder::PointerCaptureFile& pointerCapture = inputs.pointer;
    const studio::RecordingClipTimeline& clipTimeline = inputs.clipTimeline;
    Samples built;
    std::vector<ViewportFrame>& frames = built.frames;
    std::vector<CardAngle>& angles = built.angles;
    std::vector<double>& amounts = built.zoomAmounts;

    ZoomTargetPlanner planner(cues, pointerCapture, clipTimeline);
    const auto count = std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(d * sampleRate)) + 1);
    frames.reserve(count);
    angles.reserve(count);

    DampedSpring preview;
    std::array<DampedSpring, 2> aim{DampedSpring{0.5, 0}, DampedSpring{0.5, 0}};
    std::array<DampedSpring, 2> settle = aim;
    DampedSpring zoom;
    std::array<DampedSpring, 4> angleAim{DampedSpring{0, 0}, DampedSpring{0, 0}, DampedSpring{0, 0},
                                         DampedSpring{24, 0}};
    std::array<DampedSpring, 4> angleSettle = angleAim;
    const ZoomCue* previousTarget = nullptr;
    Point previousAnchor{0.5, 0.5};

    for (std::size_t i = 0; i < count; ++i) {
        const double t = std::min(static_cast<double>(i) / sampleRate, d);
        const auto target = planner.next(t, previousAnchor);
        const ZoomCue* cue = target.target;
        const double s = target.sourceTime;
        const double goal = std::log(target.magnification);
        const std::array<double, 2> unit{target.unit.x, target.unit.y};

        if (i > 0) {
            step(preview, goal, kZoomPreviewSpring);
            for (std::size_t axis = 0; axis < 2; ++axis) step(aim[axis], unit[axis], kAimSpring);
        }
        const double previewMagnification = std::exp(std::max(0.0, preview.position));
        const double previewHalf = 1 / (2 * previewMagnification);
        const Point staged{centerFromUnit(aim[0].position, previewHalf), centerFromUnit(aim[1].position, previewHalf)};
        const double previousMagnification = std::exp(std::max(0.0, zoom.position));
        const double remaining = std::hypot(staged.x - previousAnchor.x, staged.y - previousAnchor.y);
        const double limitedGoal = remaining > 0.0001
                                       ? std::log(std::min(previewMagnification, std::max(1.0, 1.4 / remaining)))
                                       : std::log(previewMagnification);

        const bool changed = (cue == nullptr) != (previousTarget == nullptr) ||
                             (cue && previousTarget && !(cue->id == previousTarget->id));
        bool snap = false;
        if (i == 0 && cue && cue->start <= s + 0.15 && cue->end > s) snap = true;
        if (changed && ((cue && cue->jumps()) || (previousTarget && previousTarget->jumps()))) snap = true;
        bool bigMove = false;
        if (!snap && target.segmentChanged) {
            const bool sameCue = (!cue && !previousTarget) || (cue && previousTarget && *cue == *previousTarget);
            const double away = std::hypot(target.center.x - previousAnchor.x, target.center.y - previousAnchor.y);
            bigMove = !sameCue && away > 0.5 / (2 * previousMagnification);
        }

        const auto angleGoal = values(cue ? CardAngle::zoomAngle(cue->angle) : CardAngle::flat());
        if (snap) {
            for (std::size_t k = 0; k < 4; ++k) {
                place(angleAim[k], angleGoal[k]);
                place(angleSettle[k], angleGoal[k]);
            }
            place(preview, goal);
            place(zoom, goal);
            for (std::size_t axis = 0; axis < 2; ++axis) {
                place(aim[axis], unit[axis]);
                place(settle[axis], unit[axis]);
            }
        } else if (i > 0) {
            for (std::size_t k = 0; k < 4; ++k) {
                step(angleAim[k], angleGoal[k], kAimSpring);
                step(angleSettle[k], angleAim[k].position, kSettleSpring);
            }
            step(zoom, limitedGoal, cue && cue->style == ZoomStyle::snappy ? kSnappyZoomSpring : kZoomSpring);
            for (std::size_t axis = 0; axis < 2; ++axis) {
                if (bigMove) {
                    place(aim[axis], unit[axis]);
                    place(settle[axis], unit[axis]);
                } else {
                    step(settle[axis], aim[axis].position, kSettleSpring);
                }
            }
        }

        const double m = std::exp(std::max(0.0, zoom.position));
        const double half = 1 / (2 * m);
        Point anchor{centerFromUnit(settle[0].position, half), centerFromUnit(settle[1].position, half)};

        if (cue && cue->anchorMode != ZoomAnchorMode::pinnedAnchor && target.latestPressPoint) {
            const double since = s - target.latestPressTime;
            if (since >= 0 && since <= 0.15) {
                const double h = halfExtent(m);
                anchor.x = keepingPointVisible(target.latestPressPoint->x, anchor.x, h, 0.9 * h);
                anchor.y = keepingPointVisible(target.latestPressPoint->y, anchor.y, h, 0.9 * h);
                const auto nx = unitFromCenter(anchor.x, half);
                const auto ny = unitFromCenter(anchor.y, half);
                if (nx && ny) {
                    const std::array<double, 2> nudged{*nx, *ny};
                    for (std::size_t axis = 0; axis < 2; ++axis) {
                        aim[axis].position += nudged[axis] - settle[axis].position;
                        settle[axis].position = nudged[axis];
                    }
                }
            }
        }

        frames.push_back(ViewportFrame{m, anchor});
        angles.push_back(CardAngle{angleSettle[0].position, angleSettle[1].position, angleSettle[2].position,
                                     angleSettle[3].position, true});
        previousTarget = cue;
        previousAnchor = anchor;
    }

    // Zoom amounts: each run of zoomed frames normalised by its own peak.
    amounts.assign(frames.size(), 0);
    std::size_t runStart = 0;
    double peak = 0;
    const auto closeRun = [&](std::size_t end) {
        for (std::size_t k = runStart; k < end; ++k) {
            amounts[k] = std::min(1.0, std::log(std::max(1.0, frames[k].magnification)) / peak);
        }
        peak = 0;
    };
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const double a = std::log(std::max(1.0, frames[k].magnification));
        if (a > kSettledAmount) {
            if (peak == 0) runStart = k;
            peak = std::max(peak, a);
        } else if (peak > 0) {
            closeRun(k);
        }
    }
    if (peak > 0) closeRun(frames.size());
    return built;
}

ViewportTimeline::Position ViewportTimeline::position(double t, std::size_t count) const {
    if (count < 2 || !(m_duration > 0)) return Position{0, 0, true};
    // NaN reads like 0.
    const double pos = t > 0 ? std::min(t, m_duration) * sampleRate : 0;
    const double floorPos = std::floor(pos);
    if (floorPos >= static_cast<double>(count - 1)) return Position{count - 1, 0, true};
    return Position{static_cast<std::size_t>(floorPos), pos - floorPos, false};
}

ViewportFrame ViewportTimeline::frame(double t) const {
    const std::vector<ViewportFrame>& frames = samples().frames;
    if (frames.empty()) return ViewportFrame{};
    const auto p = position(t, frames.size());
    const ViewportFrame& a = frames[p.index];
    if (p.exact) return a;
    const ViewportFrame& b = frames[p.index + 1];
    const double f = p.fraction;
    return ViewportFrame{a.magnification + (b.magnification - a.magnification) * f,
                         Point{a.anchor.x + (b.anchor.x - a.anchor.x) * f, a.anchor.y + (b.anchor.y - a.anchor.y) * f}};
}

double ViewportTimeline::zoomAmount(double t) const {
    const Samples& built = samples();
    const std::vector<double>& amounts = built.zoomAmounts;
    if (amounts.empty()) return 0;
    const auto p = position(t, built.frames.size());
    if (p.exact) return amounts[p.index];
    return amounts[p.index] + (amounts[p.index + 1] - amounts[p.index]) * p.fraction;
}

CardAngle ViewportTimeline::angle(double t) const {
    const Samples& built = samples();
    if (built.angles.empty()) return CardAngle::flat();
    const auto p = position(t, built.frames.size());
    if (p.exact) return built.angles[p.index];
    const CardAngle& a = built.angles[p.index];
    const CardAngle& b = built.angles[p.index + 1];
    const double f = p.fraction;
    return CardAngle{a.rotationX + (b.rotationX - a.rotationX) * f, a.rotationY + (b.rotationY - a.rotationY) * f,
                     a.roll + (b.roll - a.roll) * f, a.fieldOfView + (b.fieldOfView - a.fieldOfView) * f, true};
}

}  // namespace studio::zoom
