#include "studio/zoom/ViewportTimeline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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


bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool sameBits(const DampedSpring& a, const DampedSpring& b) {
    return sameBits(a.position, b.position) && sameBits(a.velocity, b.velocity);
}
bool sameBits(Point a, Point b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }
template <std::size_t N>
bool sameBits(const std::array<DampedSpring, N>& a, const std::array<DampedSpring, N>& b) {
    for (std::size_t k = 0; k < N; ++k) {
        if (!sameBits(a[k], b[k])) return false;
    }
    return true;
}

std::size_t frameCount(double d) {
    return std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(d * ViewportTimeline::sampleRate)) + 1);
}

// Editor time at each segment's end, summed as the planner sums them.
std::vector<double> segmentEnds(const studio::RecordingClipTimeline& clipTimeline) {
    std::vector<double> ends;
    ends.reserve(clipTimeline.segments.size());
    double head = 0;
    for (const auto& segment : clipTimeline.segments) {
        ends.push_back(head + segment.editorLength());
        head = ends.back();
    }
    return ends;
}

bool zoomed(const ViewportFrame& frame) { return std::log(std::max(1.0, frame.magnification)) > kSettledAmount; }

// Zoom amounts of frames [from, to): each run of zoomed frames normalised by its own peak. The
// frames just outside the range are not zoomed (or there are none).
void fillZoomAmounts(const std::vector<ViewportFrame>& frames, std::size_t from, std::size_t to,
                     std::vector<double>& amounts) {
    std::size_t runStart = from;
    double peak = 0;
    const auto closeRun = [&](std::size_t end) {
        for (std::size_t k = runStart; k < end; ++k) {
            amounts[k] = std::min(1.0, std::log(std::max(1.0, frames[k].magnification)) / peak);
        }
        peak = 0;
    };
    for (std::size_t k = from; k < to; ++k) {
        const double a = std::log(std::max(1.0, frames[k].magnification));
        if (a > kSettledAmount) {
            if (peak == 0) runStart = k;
            peak = std::max(peak, a);
        } else {
            amounts[k] = 0;
            if (peak > 0) closeRun(k);
        }
    }
    if (peak > 0) closeRun(to);
}

// How an edit meets the frames of the build before it.
struct EditReach {
    // Every frame before this editor time reads the same as before the edit.
    double unchangedBefore = 0;
    // From the frame at `alignedFrom` (editor time) on, every frame reads the same as the
    // earlier build's at the same index, each segment's index being `shift` more than before;
    // none when no such part is left.
    std::optional<double> alignedFrom;
    std::ptrdiff_t shift = 0;
    // The index of each earlier adjusted cue in this build's list, −1 for a cue the edit
    // changed; empty when the cues are the same.
    std::vector<std::ptrdiff_t> cueIndex;
};

EditReach compareCutLists(const studio::RecordingClipTimeline& before, const studio::RecordingClipTimeline& after) {
    const auto& a = before.segments;
    const auto& b = after.segments;
    const std::vector<double> endsA = segmentEnds(before);
    const std::vector<double> endsB = segmentEnds(after);
    EditReach change;

    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    const auto startOf = [](const std::vector<double>& ends, std::size_t i) { return i == 0 ? 0.0 : ends[i - 1]; };
    if (k < a.size() && k < b.size()) {
        // Frames of segment k read only its start and speed until their look-ahead reaches its end.
        const bool sameStart = a[k].sourceStart == b[k].sourceStart && a[k].speed == b[k].speed;
        change.unchangedBefore =
            startOf(endsA, k) + (sameStart ? std::min(a[k].editorLength(), b[k].editorLength()) : 0.0);
    } else if (k > 0) {
        // One list goes on past the other: its last segment is no longer (or now) the last.
        change.unchangedBefore = startOf(endsA, k - 1);
    }

    if (!(endsA.empty() || endsB.empty()) && endsA.back() == endsB.back()) {
        std::size_t i = a.size();
        std::size_t j = b.size();
        while (i > 0 && j > 0 && a[i - 1] == b[j - 1] && endsA[i - 1] == endsB[j - 1]) {
            --i;
            --j;
        }
        // Segments i… and j… match, ends included; the start of the first one must too.
        if (i < a.size() && startOf(endsA, i) != startOf(endsB, j)) {
            ++i;
            ++j;
        }
        if (i < a.size()) {
            change.alignedFrom = startOf(endsB, j);
            change.shift = static_cast<std::ptrdiff_t>(j) - static_cast<std::ptrdiff_t>(i);
        }
    }
    return change;
}

// The first editor time whose source time is at least `sourceTime` (the duration when none).
double editorTimeReaching(const studio::RecordingClipTimeline& clipTimeline, double sourceTime) {
    double head = 0;
    for (const auto& segment : clipTimeline.segments) {
        if (segment.sourceEnd > sourceTime) {
            return head + std::max(0.0, sourceTime - segment.sourceStart) /
                              std::max(segment.speed, studio::RecordingClipTimeline::minimumSpeed);
        }
        head += segment.editorLength();
    }
    return head;
}

// An edit of the cues alone over the same cut list. A frame asks which cue is in effect at its
// source time and 0.3 s later, and a gap of up to 0.9 s bridges two cues, so only frames whose
// source time lies within a second of a changed cue can differ. None when the edit reorders
// the cues it kept or a changed cue shares its id with a kept one.
std::optional<EditReach> compareCues(const std::vector<ZoomCue>& before, const std::vector<ZoomCue>& after,
                                     const studio::RecordingClipTimeline& clipTimeline) {
    EditReach reach;
    reach.cueIndex.assign(before.size(), -1);
    std::vector<bool> kept(after.size(), false);
    std::ptrdiff_t lastKept = -1;
    for (std::size_t i = 0; i < before.size(); ++i) {
        for (std::size_t j = 0; j < after.size(); ++j) {
            if (kept[j] || !(before[i] == after[j])) continue;
            if (static_cast<std::ptrdiff_t>(j) < lastKept) return std::nullopt;
            kept[j] = true;
            reach.cueIndex[i] = lastKept = static_cast<std::ptrdiff_t>(j);
            break;
        }
    }
    double lower = std::numeric_limits<double>::infinity();
    double upper = -std::numeric_limits<double>::infinity();
    std::vector<foundation::Uuid> changedIDs;
    const auto changed = [&](const ZoomCue& cue) {
        lower = std::min(lower, cue.start);
        upper = std::max({upper, cue.end, cue.start + 0.5});  // an adjusted end is at least start + 0.5
        changedIDs.push_back(cue.id);
        return std::isfinite(cue.start) && std::isfinite(cue.end);
    };
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (reach.cueIndex[i] < 0 && !changed(before[i])) return std::nullopt;
    }
    for (std::size_t j = 0; j < after.size(); ++j) {
        if (!kept[j] && !changed(after[j])) return std::nullopt;
    }
    for (std::size_t j = 0; j < after.size(); ++j) {
        if (kept[j] && std::find(changedIDs.begin(), changedIDs.end(), after[j].id) != changedIDs.end()) {
            return std::nullopt;
        }
    }
    if (changedIDs.empty()) return std::nullopt;
    // Source time only grows with editor time over a cut list in source order.
    const auto& segments = clipTimeline.segments;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (!(segments[k].speed > 0 && segments[k].sourceStart <= segments[k].sourceEnd) ||
            (k > 0 && !(segments[k - 1].sourceEnd <= segments[k].sourceStart))) {
            return std::nullopt;
        }
    }
    reach.unchangedBefore = editorTimeReaching(clipTimeline, lower - 1.0);
    reach.alignedFrom = editorTimeReaching(clipTimeline, upper + 1.0);
    return reach;
}

bool sameState(const ViewportTimeline::Checkpoint& a, const ViewportTimeline::Checkpoint& b) {
    const auto& p = a.planner;
    const auto& q = b.planner;
    return p.previousTarget == q.previousTarget && p.hasPrevious == q.hasPrevious &&
           p.previousSegment == q.previousSegment && p.heldValid == q.heldValid && sameBits(p.held, q.held) &&
           p.pressAtSource == q.pressAtSource && p.pressAtLookahead == q.pressAtLookahead &&
           p.keystrokeCursor == q.keystrokeCursor && sameBits(p.previousUnit, q.previousUnit) &&
           sameBits(a.preview, b.preview) && sameBits(a.aim, b.aim) && sameBits(a.settle, b.settle) &&
           sameBits(a.zoom, b.zoom) && sameBits(a.angleAim, b.angleAim) && sameBits(a.angleSettle, b.angleSettle) &&
           sameBits(a.previousAnchor, b.previousAnchor);
}

// An earlier build's checkpoint as this build holds it: segment indices moved by `shift`, the
// cue named by its index here. None when that cue was changed.
std::optional<ViewportTimeline::Checkpoint> carried(const ViewportTimeline::Checkpoint& earlier, const EditReach& reach,
                                                   std::ptrdiff_t shift) {
    ViewportTimeline::Checkpoint checkpoint = earlier;
    auto& cursor = checkpoint.planner;
    if (cursor.previousSegment) {
        cursor.previousSegment = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*cursor.previousSegment) + shift);
    }
    if (!reach.cueIndex.empty() && cursor.previousTarget >= 0) {
        cursor.previousTarget = reach.cueIndex[static_cast<std::size_t>(cursor.previousTarget)];
        if (cursor.previousTarget < 0) return std::nullopt;
    }
    return checkpoint;
}

}  // namespace

// One build's running state and the frame step.
class ViewportTimeline::Builder {
public:
    Builder(ZoomTargetPlanner& planner, double duration) : m_planner(planner), m_duration(duration) {}

    Checkpoint checkpoint() const {
        Checkpoint now = m_at;
        now.planner = m_planner.cursor();
        return now;
    }

    void resume(const Checkpoint& checkpoint) {
        m_at = checkpoint;
        m_planner.resume(checkpoint.planner);
        const auto previous = checkpoint.planner.previousTarget;
        m_previousTarget = previous >= 0 ? &m_planner.adjustedCues()[static_cast<std::size_t>(previous)] : nullptr;
    }

    void frame(std::size_t i, Samples& out);

private:
    ZoomTargetPlanner& m_planner;
    double m_duration;
    // The springs and the previous anchor (its planner cursor is the planner's own).
    Checkpoint m_at{DampedSpring{},
                    {DampedSpring{0.5, 0}, DampedSpring{0.5, 0}},
                    {DampedSpring{0.5, 0}, DampedSpring{0.5, 0}},
                    DampedSpring{},
                    {DampedSpring{0, 0}, DampedSpring{0, 0}, DampedSpring{0, 0}, DampedSpring{24, 0}},
                    {DampedSpring{0, 0}, DampedSpring{0, 0}, DampedSpring{0, 0}, DampedSpring{24, 0}},
                    Point{0.5, 0.5},
                    {}};
    const ZoomCue* m_previousTarget = nullptr;
};

void ViewportTimeline::Builder::frame(std::size_t i, Samples& out) {
    DampedSpring& preview = m_at.preview;
    std::array<DampedSpring, 2>& aim = m_at.aim;
    std::array<DampedSpring, 2>& settle = m_at.settle;
    DampedSpring& zoom = m_at.zoom;
    std::array<DampedSpring, 4>& angleAim = m_at.angleAim;
    std::array<DampedSpring, 4>& angleSettle = m_at.angleSettle;
    const ZoomCue*& previousTarget = m_previousTarget;
    Point& previousAnchor = m_at.previousAnchor;

    const double t = std::min(static_cast<double>(i) / sampleRate, m_duration);
    const auto target = m_planner.next(t, previousAnchor);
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

    out.frames.push_back(ViewportFrame{m, anchor});
    out.angles.push_back(CardAngle{angleSettle[0].position, angleSettle[1].position, angleSettle[2].position,
                                   angleSettle[3].position, true});
    previousTarget = cue;
    previousAnchor = anchor;
}

CardAngle CardAngleSamples::operator[](std::size_t index) const {
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                        [](std::size_t i, const Run& run) { return i < run.first; });
    if (after == m_runs.begin()) return CardAngle::flat();
    const Run& run = *std::prev(after);
    return index - run.first < run.angles.size() ? run.angles[index - run.first] : CardAngle::flat();
}

std::size_t CardAngleSamples::storedCount() const {
    std::size_t count = 0;
    for (const Run& run : m_runs) count += run.angles.size();
    return count;
}

void CardAngleSamples::push_back(const CardAngle& angle) {
    if (angle != CardAngle::flat()) {
        if (m_runs.empty() || m_runs.back().first + m_runs.back().angles.size() != m_size)
            m_runs.push_back(Run{m_size, {}});
        m_runs.back().angles.push_back(angle);
    }
    ++m_size;
}

void CardAngleSamples::append(const CardAngleSamples& other, std::size_t begin, std::size_t end) {
    std::size_t at = begin;
    for (const Run& run : other.m_runs) {
        const std::size_t from = std::max(begin, run.first);
        const std::size_t to = std::min(end, run.first + run.angles.size());
        if (from >= to) continue;
        m_size += from - at;
        for (std::size_t i = from; i < to; ++i) push_back(run.angles[i - run.first]);
        at = to;
    }
    if (end > at) m_size += end - at;
}

ViewportTimeline::ViewportTimeline() : m_state(std::make_shared<State>()) {
    auto path = std::make_shared<Path>();
    path->samples = Samples{{ViewportFrame{}}, {}, {0}};
    path->samples.angles.push_back(CardAngle::flat());
    m_state->path = std::move(path);
    m_state->built = true;
}

const ViewportTimeline& ViewportTimeline::empty() {
    static const ViewportTimeline timeline;
    return timeline;
}

ViewportTimeline::ViewportTimeline(const std::vector<ZoomCue>& cues,
                                   const recorder::PointerCaptureFile& pointerCapture,
                                   const studio::RecordingClipTimeline& clipTimeline)
    : ViewportTimeline(cues, pointerCapture, clipTimeline, empty()) {}

ViewportTimeline::ViewportTimeline(const std::vector<ZoomCue>& cues,
                                   const recorder::PointerCaptureFile& pointerCapture,
                                   const studio::RecordingClipTimeline& clipTimeline, const ViewportTimeline& previous)
    : ViewportTimeline() {
    const double d = clipTimeline.duration();
    if (!(d > 0) || !std::isfinite(d)) return;

    // The work to build on: the previous timeline once built, else what it would build on.
    std::shared_ptr<const State> base;
    const std::shared_ptr<State>& earlier = previous.m_state;
    if (earlier->inputs) {
        std::lock_guard lock(earlier->baseLock);
        base = earlier->built.load(std::memory_order_acquire) ? earlier : earlier->base;
    }

    std::shared_ptr<const recorder::PointerCaptureFile> pointer;
    const auto samePointer = [&](const recorder::PointerCaptureFile& kept) {
        return kept.travel == pointerCapture.travel && kept.presses == pointerCapture.presses &&
               kept.keystrokes == pointerCapture.keystrokes;
    };
    if (earlier->inputs && samePointer(*earlier->inputs->pointer)) {
        pointer = earlier->inputs->pointer;
    } else if (base && samePointer(*base->inputs->pointer)) {
        pointer = base->inputs->pointer;
    } else {
        auto kept = std::make_shared<recorder::PointerCaptureFile>();
        kept->travel = pointerCapture.travel;
        kept->presses = pointerCapture.presses;
        kept->keystrokes = pointerCapture.keystrokes;
        pointer = std::move(kept);
    }

    m_state = std::make_shared<State>();
    m_state->inputs = Inputs{cues, std::move(pointer), clipTimeline};
    m_state->base = std::move(base);
    m_duration = d;
}

bool ViewportTimeline::isBuilt() const { return m_state->built.load(std::memory_order_acquire); }

ViewportTimeline::BuildReport ViewportTimeline::buildReport() const {
    samples();
    return m_state->report;
}

const ViewportTimeline::Samples& ViewportTimeline::samples() const {
    State& state = *m_state;
    if (!state.built.load(std::memory_order_acquire)) {
        std::call_once(state.once, [&state, this] {
            build(state, m_duration);
            std::lock_guard lock(state.baseLock);
            state.base.reset();
            state.built.store(true, std::memory_order_release);
        });
    }
    return state.path->samples;
}

bool ViewportTimeline::operator==(const ViewportTimeline& other) const {
    if (m_state == other.m_state) return true;
    const Samples& a = samples();
    const Samples& b = other.samples();
    return m_duration == other.m_duration && a.frames == b.frames && a.angles == b.angles &&
           a.zoomAmounts == b.zoomAmounts;
}

void ViewportTimeline::build(State& state, double d) {
    const Inputs& inputs = *state.inputs;
    const State* base = state.base.get();
    const Inputs* before = base ? &*base->inputs : nullptr;

    if (before && before->pointer == inputs.pointer && before->cues == inputs.cues &&
        before->clipTimeline == inputs.clipTimeline) {
        state.preparation = base->preparation;
        state.path = base->path;
        state.report = BuildReport{0, true};
        return;
    }

    std::shared_ptr<const PointerPreparation> pointer =
        before && before->pointer == inputs.pointer ? base->preparation->pointer() : nullptr;
    if (!pointer) pointer = PointerPreparation::make(*inputs.pointer);
    const bool reusesPreparation =
        before && base->preparation->serves(inputs.cues, pointer.get(), inputs.clipTimeline);
    state.preparation = reusesPreparation ? base->preparation
                                          : ZoomTargetPlanner::Preparation::make(inputs.cues, pointer, inputs.clipTimeline);

    ZoomTargetPlanner planner(state.preparation, inputs.clipTimeline);
    Builder builder(planner, d);
    const std::size_t count = frameCount(d);
    auto path = std::make_shared<Path>();
    Samples& built = path->samples;
    built.frames.reserve(count);
    path->checkpoints.reserve(count / checkpointStride + 1);

    // Resume before the first frame the edit reaches (a frame looks at most 0.8 s ahead), and
    // stop once the rest lines up with the earlier build again: either only the cut list
    // changed, so the preparation is the same, or only the cues.
    std::optional<EditReach> reach;
    if (reusesPreparation) {
        reach = compareCutLists(before->clipTimeline, inputs.clipTimeline);
    } else if (before && before->pointer == inputs.pointer && before->clipTimeline == inputs.clipTimeline) {
        reach = compareCues(before->cues, inputs.cues, inputs.clipTimeline);
    }
    const Path* earlier = reach ? base->path.get() : nullptr;
    const std::size_t earlierCount = earlier ? earlier->samples.frames.size() : 0;
    std::size_t first = 0;
    if (earlier) {
        const double resumeTime = reach->unchangedBefore - 1.0;
        if (resumeTime > 0) {
            const auto stride = static_cast<double>(checkpointStride);
            const auto k = static_cast<std::size_t>(std::floor(resumeTime * sampleRate / stride));
            first = std::min({k, earlier->checkpoints.size() - 1, (std::min(count, earlierCount) - 1) / checkpointStride}) *
                    checkpointStride;
        }
        if (earlierCount != count) reach->alignedFrom.reset();
    }
    if (first > 0) {
        for (std::size_t index = 0; index <= first / checkpointStride; ++index) {
            const auto kept = carried(earlier->checkpoints[index], *reach, 0);
            if (!kept) break;
            path->checkpoints.push_back(*kept);
        }
        if (path->checkpoints.size() == first / checkpointStride + 1) {
            const Samples& from = earlier->samples;
            built.frames.assign(from.frames.begin(), from.frames.begin() + static_cast<std::ptrdiff_t>(first));
            built.angles.append(from.angles, 0, first);
            builder.resume(path->checkpoints.back());
            path->checkpoints.pop_back();  // kept again as the loop starts
        } else {
            path->checkpoints.clear();
            first = 0;
        }
    }

    const auto linesUp = [&](std::size_t i, const Checkpoint& now) {
        if (!reach->alignedFrom || static_cast<double>(i) / sampleRate < *reach->alignedFrom) return false;
        const std::size_t index = i / checkpointStride;
        if (index >= earlier->checkpoints.size()) return false;
        const auto then = carried(earlier->checkpoints[index], *reach, reach->shift);
        return then && sameState(now, *then);
    };

    std::size_t last = count;  // frames from here on are the earlier build's
    for (std::size_t i = first; i < count; ++i) {
        if (i % checkpointStride == 0) {
            Checkpoint now = builder.checkpoint();
            if (i > first && earlier && linesUp(i, now)) {
                last = i;
                break;
            }
            path->checkpoints.push_back(std::move(now));
        }
        builder.frame(i, built);
    }
    if (last < count) {
        const Samples& from = earlier->samples;
        const auto at = static_cast<std::ptrdiff_t>(last);
        built.frames.insert(built.frames.end(), from.frames.begin() + at, from.frames.end());
        built.angles.append(from.angles, last, from.angles.size());
        for (std::size_t index = last / checkpointStride; index < earlier->checkpoints.size(); ++index) {
            // A later checkpoint naming a changed cue is left out, and so are all after it.
            const auto kept = carried(earlier->checkpoints[index], *reach, reach->shift);
            if (!kept) break;
            path->checkpoints.push_back(*kept);
        }
    }

    // Zoom amounts: reuse the earlier ones outside the runs of zoomed frames that meet the
    // computed range.
    built.zoomAmounts.assign(built.frames.size(), 0);
    std::size_t from = 0;
    std::size_t to = built.frames.size();
    if (earlier && (first > 0 || last < count)) {
        from = first;
        while (from > 0 && zoomed(built.frames[from - 1])) --from;
        to = last;
        while (to < count && zoomed(built.frames[to])) ++to;
        // Frames before `first` are the earlier build's; so are all from `last` on when
        // `last` < count, and then both have the same count.
        const auto& kept = earlier->samples.zoomAmounts;
        std::copy(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(from), built.zoomAmounts.begin());
        if (to < count) {
            std::copy(kept.begin() + static_cast<std::ptrdiff_t>(to), kept.end(),
                      built.zoomAmounts.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    fillZoomAmounts(built.frames, from, to, built.zoomAmounts);

    state.report = BuildReport{last - first, reusesPreparation};
    state.path = std::move(path);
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
    if (built.angles.storedCount() == 0) return CardAngle::flat();
    const auto p = position(t, built.frames.size());
    if (p.exact) return built.angles[p.index];
    const CardAngle a = built.angles[p.index];
    const CardAngle b = built.angles[p.index + 1];
    const double f = p.fraction;
    return CardAngle{a.rotationX + (b.rotationX - a.rotationX) * f, a.rotationY + (b.rotationY - a.rotationY) * f,
                     a.roll + (b.roll - a.roll) * f, a.fieldOfView + (b.fieldOfView - a.fieldOfView) * f, true};
}

}  // namespace studio::zoom
