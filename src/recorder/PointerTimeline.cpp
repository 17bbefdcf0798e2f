#include "recorder/PointerTimeline.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdlib>
#include <map>
#include <new>
#include <sys/mman.h>

#include "studio/document/RecordingClipTimeline.h"

namespace recorder {

namespace {

using Kind = PointerStreamEvent::Kind;

constexpr double kStep = 1.0 / PointerTimeline::kFramesPerSecond;
constexpr double kPressLead = 0.13;       // the squeeze starts this long before a press
constexpr double kUnreleasedHold = 0.15;  // and lasts this long after a press never released
constexpr double kPressedScale = 0.85;
constexpr double kHeadForPress = 0.5;     // the cursor heads for a press this long before it
constexpr double kImminentPress = 0.175;
constexpr double kRippleSeconds = 0.4;
constexpr double kIdleMoveGrace = 0.25;
constexpr double kMaximumTilt = 12;

struct Spring {
    double stiffness;
    double damping;
    double mass;
};

// One damped spring value advanced by one frame.
struct SpringValue {
    double value;
    double velocity = 0;

    void step(double target, const Spring& spring) {
        velocity += (((target - value) * spring.stiffness - velocity * spring.damping) / spring.mass) * kStep;
        value += velocity * kStep;
    }
};

constexpr Spring kLookSpring{300, 30, 0.3};
constexpr Spring kPressSpring{300, 13, 0.3};

double minimumSpeed(double speed) { return std::max(speed, 0.25); }

bool isMove(const PointerStreamEvent& e) { return e.kind == Kind::travel || e.kind == Kind::drag; }

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t hugePageBytes(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

template <typename T>
T* PointerTimeline::FrameAllocator<T>::allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kHugePage) return std::allocator<T>().allocate(count);
    void* memory = std::aligned_alloc(kHugePage, hugePageBytes(bytes));
    if (!memory) throw std::bad_alloc();
    madvise(memory, hugePageBytes(bytes), MADV_HUGEPAGE);  // a hint: refusal is harmless
    return static_cast<T*>(memory);
}

template <typename T>
void PointerTimeline::FrameAllocator<T>::deallocate(T* frames, std::size_t count) {
    if (count * sizeof(T) < kHugePage) {
        std::allocator<T>().deallocate(frames, count);
    } else {
        std::free(frames);
    }
}

template struct PointerTimeline::FrameAllocator<PointerTimeline::StoredFrame>;

QPointF normalizedAnchor(const PointerArtwork& artwork) {
    const double x = artwork.referenceSize.width > 1 ? artwork.anchorPoint.x / artwork.referenceSize.width
                                                     : artwork.anchorPoint.x;
    const double y = artwork.referenceSize.height > 1 ? artwork.anchorPoint.y / artwork.referenceSize.height
                                                      : artwork.anchorPoint.y;
    return QPointF(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
}

std::vector<PointerStreamEvent> PointerTimeline::editedEvents(
    const std::vector<PointerStreamEvent>& events, const studio::RecordingClipTimeline& clips) {
    if (events.empty() || clips.segments.empty()) return {};
    struct Edited {
        PointerStreamEvent event;
        bool boundarySeed;
        std::size_t order;
    };
    std::vector<Edited> edited;
    std::vector<double> editedStarts;
    double start = 0;
    for (const auto& segment : clips.segments) {
        editedStarts.push_back(start);
        start += std::max(0.0, segment.sourceEnd - segment.sourceStart) / minimumSpeed(segment.speed);
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& event = events[i];
        for (std::size_t j = 0; j < clips.segments.size(); ++j) {
            const auto& segment = clips.segments[j];
            if (segment.sourceStart <= event.time && event.time < segment.sourceEnd) {
                PointerStreamEvent moved = event;
                moved.time = editedStarts[j] + (event.time - segment.sourceStart) / minimumSpeed(segment.speed);
                edited.push_back({std::move(moved), false, i});
                break;
            }
        }
    }
    // At every cut the cursor shows where it last was in the source.
    for (std::size_t j = 0; j < clips.segments.size(); ++j) {
        const double sourceStart = clips.segments[j].sourceStart;
        auto after = std::upper_bound(events.begin(), events.end(), sourceStart,
                                      [](double t, const PointerStreamEvent& e) { return t < e.time; });
        const auto& last = after == events.begin() ? events.front() : *(after - 1);
        edited.push_back({{editedStarts[j], last.x, last.y, Kind::travel, std::nullopt, last.artworkID}, true, j});
    }
    std::stable_sort(edited.begin(), edited.end(), [](const Edited& a, const Edited& b) {
        if (a.event.time != b.event.time) return a.event.time < b.event.time;
        if (a.boundarySeed != b.boundarySeed) return a.boundarySeed;
        return a.order < b.order;
    });
    std::vector<PointerStreamEvent> result;
    result.reserve(edited.size());
    for (auto& e : edited) result.push_back(std::move(e.event));
    return result;
}

std::vector<PointerTimeline::PressInterval> PointerTimeline::pressIntervals(
    const std::vector<PointerStreamEvent>& events, double duration) {
    std::vector<PressInterval> intervals;
    std::map<std::int64_t, std::deque<double>> queued;
    for (const auto& event : events) {
        const std::int64_t key = event.button.value_or(0);
        if (event.kind == Kind::press) {
            queued[key].push_back(event.time);
        } else if (event.kind == Kind::release) {
            auto& presses = queued[key];
            if (presses.empty()) continue;
            const double pressTime = presses.front();
            presses.pop_front();
            intervals.push_back({std::max(0.0, pressTime - kPressLead),
                                 std::min(duration, std::max(pressTime, event.time))});
        }
    }
    for (const auto& [key, presses] : queued) {
        for (double pressTime : presses) {
            intervals.push_back({std::max(0.0, pressTime - kPressLead),
                                 std::min(duration, pressTime + kUnreleasedHold)});
        }
    }
    std::sort(intervals.begin(), intervals.end(), [](const PressInterval& a, const PressInterval& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    std::vector<PressInterval> merged;
    for (const auto& interval : intervals) {
        if (!merged.empty() && interval.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, interval.end);
        } else {
            merged.push_back(interval);
        }
    }
    return merged;
}

PointerTimeline PointerTimeline::make(const PointerCaptureFile& capture, double duration,
                                      QSizeF videoSize, studio::CursorSmoothing smoothing,
                                      std::optional<PointerArtwork> fallbackArtwork,
                                      std::optional<double> idleHideDelay,
                                      const studio::RecordingClipTimeline* clipTimeline) {
    if (clipTimeline) duration = clipTimeline->duration();
    if (!(std::isfinite(duration) && duration > 0)) return {};
    const double referenceWidth = videoSize.width() > 0 ? videoSize.width() : 1000;
    const double referenceHeight = videoSize.height() > 0 ? videoSize.height() : 1000;
    PointerStream stream = PointerStream::forReplay(capture, referenceWidth, referenceHeight);
    std::vector<PointerStreamEvent> events = std::move(stream.samples);  // all finite already
    if (clipTimeline) events = editedEvents(events, *clipTimeline);
    if (events.empty()) return {};

    PointerTimeline timeline;
    timeline.m_duration = duration;
    timeline.m_fallback = std::move(fallbackArtwork);
    for (const auto& art : stream.artwork) timeline.m_artworkByID.try_emplace(art.artworkID, art);

    std::vector<const PointerStreamEvent*> presses;
    std::vector<const PointerStreamEvent*> moves;
    for (const auto& e : events) {
        if (e.kind == Kind::press) presses.push_back(&e);
        if (isMove(e)) moves.push_back(&e);
    }
    const auto intervals = pressIntervals(events, duration);

    std::unordered_map<std::string, std::int32_t> interned;
    std::int32_t lastInterned = -1;
    const auto intern = [&](const std::optional<std::string>& id) -> std::int32_t {
        if (!id) return -1;
        // Runs of events name the same artwork: compare before hashing.
        if (lastInterned >= 0 && timeline.m_artworkIDs[static_cast<std::size_t>(lastInterned)] == *id) {
            return lastInterned;
        }
        const auto [it, added] =
            interned.try_emplace(*id, static_cast<std::int32_t>(timeline.m_artworkIDs.size()));
        if (added) timeline.m_artworkIDs.push_back(*id);
        lastInterned = it->second;
        return lastInterned;
    };

    const auto frameCount =
        std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(kFramesPerSecond * duration)) + 1);
    timeline.m_frames.reserve(frameCount);

    const bool idleFades = idleHideDelay && *idleHideDelay > 0;
    double x = events.front().x;
    double y = events.front().y;
    double vx = 0;
    double vy = 0;
    SpringValue magnification{1};
    SpringValue pressScale{1};
    SpringValue opacity{1};
    SpringValue tilt{0};
    SpringValue blur{0};
    std::size_t current = 0;
    std::int32_t artwork = intern(events.front().artworkID);
    std::size_t movesPassed = 0;
    std::size_t pressesPassed = 0;
    std::size_t interval = 0;

    for (std::size_t k = 0; k < frameCount; ++k) {
        const double t = std::min(duration, static_cast<double>(k) / kFramesPerSecond);
        while (current + 1 < events.size() && events[current + 1].time <= t) {
            ++current;
            artwork = intern(events[current].artworkID);
        }
        while (movesPassed < moves.size() && moves[movesPassed]->time <= t) ++movesPassed;
        while (pressesPassed < presses.size() && presses[pressesPassed]->time <= t) ++pressesPassed;
        while (interval < intervals.size() && intervals[interval].end < t) ++interval;
        const PointerStreamEvent* lastMove = movesPassed > 0 ? moves[movesPassed - 1] : nullptr;
        const PointerStreamEvent* nextMove = movesPassed < moves.size() ? moves[movesPassed] : nullptr;
        const PointerStreamEvent* lastPress = pressesPassed > 0 ? presses[pressesPassed - 1] : nullptr;
        const PointerStreamEvent* nextPress = pressesPassed < presses.size() ? presses[pressesPassed] : nullptr;

        const double pressTarget =
            interval < intervals.size() && intervals[interval].start <= t ? kPressedScale : 1.0;
        const PointerStreamEvent& event = events[current];
        double targetX = event.x;
        double targetY = event.y;
        bool imminent = false;
        if (smoothing != studio::CursorSmoothing::off && nextPress && nextPress->time - t <= kHeadForPress) {
            targetX = nextPress->x;
            targetY = nextPress->y;
            imminent = nextPress->time - t <= kImminentPress;
        }
        Spring spring{470, 70, 3.0};
        if (smoothing == studio::CursorSmoothing::off) {
            spring = {8000, 170, 1};
        } else if (event.kind == Kind::drag) {
            spring = {1000, 40, 1};
        } else if (imminent) {
            spring = {538, 40, 1};
        } else if (smoothing == studio::CursorSmoothing::silky) {
            spring = {260, 55, 3.2};
        }
        const bool idle = idleFades && lastMove && t - lastMove->time > *idleHideDelay &&
                          (!nextMove || nextMove->time - t > kIdleMoveGrace);

        vx += ((spring.stiffness * (targetX - x) - spring.damping * vx) / spring.mass) * kStep;
        vy += ((spring.stiffness * (targetY - y) - spring.damping * vy) / spring.mass) * kStep;
        x += vx * kStep;
        y += vy * kStep;

        const double tiltTarget = std::clamp(0.006 * referenceWidth * vx, -kMaximumTilt, kMaximumTilt);
        tilt.velocity += (120 * (tiltTarget - tilt.value) - 22 * tilt.velocity) * kStep;
        tilt.value += tilt.velocity * kStep;

        opacity.step(idle ? 0 : 1, kLookSpring);
        blur.step(idle ? 5 : 0, kLookSpring);
        magnification.step(idle ? 0.8 : 1, kLookSpring);
        pressScale.step(pressTarget, kPressSpring);

        StoredFrame& frame = timeline.m_frames.emplace_back();
        frame.x = static_cast<float>(x);
        frame.y = static_cast<float>(y);
        frame.artwork = artwork;
        frame.magnification = static_cast<float>(magnification.value);
        frame.tilt = static_cast<float>(std::clamp(tilt.value, -kMaximumTilt, kMaximumTilt));
        frame.pressScale = static_cast<float>(pressScale.value);
        frame.opacity = static_cast<float>(std::clamp(opacity.value, 0.0, 1.0));
        frame.blur = static_cast<float>(std::max(0.0, blur.value));
        if (lastPress && t - lastPress->time <= kRippleSeconds) {
            frame.pressX = static_cast<float>(lastPress->x);
            frame.pressY = static_cast<float>(lastPress->y);
            frame.pressProgress = static_cast<float>(std::clamp((t - lastPress->time) / kRippleSeconds, 0.0, 1.0));
        }
    }
    return timeline;
}

PointerFrame PointerTimeline::expand(const StoredFrame& frame) const {
    PointerFrame result;
    result.location = QPointF(frame.x, frame.y);
    if (frame.artwork >= 0) result.artworkID = m_artworkIDs[static_cast<std::size_t>(frame.artwork)];
    result.magnification = frame.magnification;
    result.tiltDegrees = frame.tilt;
    result.pressScale = frame.pressScale;
    result.opacity = frame.opacity;
    result.blurRadius = frame.blur;
    if (frame.pressProgress >= 0) {
        result.press = PointerPressFrame{QPointF(frame.pressX, frame.pressY), frame.pressProgress};
    }
    return result;
}

std::optional<PointerFrame> PointerTimeline::frame(double time) const {
    if (m_frames.empty()) return std::nullopt;
    if (m_frames.size() == 1 || !(m_duration > 0)) return expand(m_frames.front());
    const double position = time > 0 ? std::min(m_duration, time) * kFramesPerSecond : 0.0;
    const auto index = static_cast<std::size_t>(position);
    if (index >= m_frames.size() - 1) return expand(m_frames.back());
    const double f = position - static_cast<double>(index);
    const StoredFrame& a = m_frames[index];
    const StoredFrame& b = m_frames[index + 1];
    const auto mix = [f](float from, float to) { return from + (to - from) * f; };
    PointerFrame result = expand(f >= 0.5 ? b : a);  // artwork and ripple come whole
    result.location = QPointF(mix(a.x, b.x), mix(a.y, b.y));
    result.magnification = mix(a.magnification, b.magnification);
    result.tiltDegrees = mix(a.tilt, b.tilt);
    result.pressScale = mix(a.pressScale, b.pressScale);
    result.opacity = mix(a.opacity, b.opacity);
    result.blurRadius = mix(a.blur, b.blur);
    return result;
}

const PointerArtwork* PointerTimeline::artwork(std::optional<std::string_view> id) const {
    if (id) {
        if (const auto found = m_artworkByID.find(std::string(*id)); found != m_artworkByID.end()) {
            return &found->second;
        }
    }
    return m_fallback ? &*m_fallback : nullptr;
}

}  // namespace recorder
