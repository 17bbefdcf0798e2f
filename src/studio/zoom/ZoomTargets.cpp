#include "studio/zoom/ZoomTargets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace studio::zoom {

namespace {

constexpr double kTrackRate = 30;
constexpr std::size_t kMedianReach = 12;  // 25-point window

double smoothstep(double x) { return x * x * (3 - 2 * x); }

bool insideUnit(double x, double y) { return x >= 0 && x <= 1 && y >= 0 && y <= 1; }

int score(const ZoomCue& cue) {
    if (cue.isImplicit) return 0;
    switch (cue.anchorMode) {
        case ZoomAnchorMode::pointerAnchor: return 1;
        case ZoomAnchorMode::smartAnchor: return 2;
        case ZoomAnchorMode::pinnedAnchor: return 3;
    }
    return 0;
}

bool sameTarget(const ZoomCue* a, const ZoomCue* b) {
    if (!a || !b) return a == b;
    return a->id == b->id;
}

double pointDistance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

double halfExtent(double magnification) { return 1 / (2 * std::max(1.0, magnification)); }

double centerFromUnit(double unit, double h) {
    const double clampedH = std::clamp(h, 0.0, 0.5);
    return unitClamp(unit) * (1 - 2 * clampedH) + clampedH;
}

std::optional<double> unitFromCenter(double center, double h) {
    const double span = 1 - 2 * h;
    if (!(span > 0.0005)) return std::nullopt;
    return unitClamp((center - h) / span);
}

double keepingPointVisible(double p, double c, double h, double margin) {
    double lo = std::max(h, p - margin);
    double hi = std::min(p + margin, 1 - h);
    if (hi >= lo) return std::clamp(c, lo, hi);
    lo = std::max(h, p - h);
    hi = std::min(p + h, 1 - h);
    if (hi >= lo) return std::clamp(c, lo, hi);
    return std::clamp(c, h, std::max(h, 1 - h));
}

Point biasedViewCenter(Point aim, ZoomAnchorMode mode, double magnification, double boundsBias) {
    const double h = halfExtent(magnification);
    const double bias = unitClamp(boundsBias);
    const auto axis = [&](double value) {
        double p = unitClamp(value);
        if (mode != ZoomAnchorMode::pinnedAnchor) {
            const double q = h + p * (1 - 2 * h);
            p += bias * (q - p);
        }
        return std::clamp(p, h, 1 - h);
    };
    return Point{axis(aim.x), axis(aim.y)};
}

double magnification(const ZoomCue& cue, double sourceTime) {
    double m = std::max(1.0, cue.zoom);
    if (cue.style == ZoomStyle::drift && cue.end > cue.start) {
        const double p = std::clamp((sourceTime - cue.start) / (cue.end - cue.start), 0.0, 1.0);
        m *= std::pow(1.1, p * p * p * (p * (6 * p - 15) + 10));
    }
    return m;
}

std::shared_ptr<const PointerPreparation> PointerPreparation::make(const recorder::PointerCaptureFile& pointer) {
    auto prepared = std::make_shared<PointerPreparation>();
    std::vector<PointerSample>& samples = prepared->samples;
    samples.reserve(pointer.travel.size() + pointer.presses.size());
    for (const auto& travel : pointer.travel) {
        if (std::isfinite(travel.time) && insideUnit(travel.x, travel.y)) {
            samples.push_back(PointerSample{travel.time, Point{travel.x, travel.y}, PointerSample::Kind::travel});
        }
    }
    for (const auto& press : pointer.presses) {
        if (std::isfinite(press.time) && insideUnit(press.x, press.y)) {
            const auto kind = press.phase == recorder::PointerPressEvent::PressPhase::down ? PointerSample::Kind::press
                                                                                          : PointerSample::Kind::release;
            samples.push_back(PointerSample{press.time, Point{press.x, press.y}, kind});
        }
    }
    std::stable_sort(samples.begin(), samples.end(),
                     [](const PointerSample& a, const PointerSample& b) { return a.time < b.time; });
    for (const auto& key : pointer.keystrokes) {
        if (std::isfinite(key.time)) prepared->keystrokes.push_back(key.time);
    }
    std::sort(prepared->keystrokes.begin(), prepared->keystrokes.end());
    if (samples.empty()) return prepared;

    const double trackStart = samples.front().time;
    prepared->trackStart = trackStart;
    const double span = samples.back().time - trackStart;
    const auto n = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(span * kTrackRate)) + 1);
    std::vector<Point> raw(n);
    std::size_t cursor = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double tau = trackStart + static_cast<double>(k) / kTrackRate;
        while (cursor + 1 < samples.size() && samples[cursor + 1].time <= tau) ++cursor;
        const PointerSample& here = samples[cursor];
        Point point = here.point;
        if (cursor + 1 < samples.size() && here.time <= tau) {
            const PointerSample& after = samples[cursor + 1];
            const double gap = after.time - here.time;
            if (gap > 0.0001 && gap < 0.25) {
                const double f = (tau - here.time) / gap;
                point = Point{here.point.x + (after.point.x - here.point.x) * f,
                              here.point.y + (after.point.y - here.point.y) * f};
            }
        }
        raw[k] = point;
    }
    std::vector<Point>& track = prepared->track;
    track.resize(n);
    std::vector<double> window;
    window.reserve(2 * kMedianReach + 1);
    const auto median = [&](std::size_t k, double Point::*axis) {
        const std::size_t lo = k > kMedianReach ? k - kMedianReach : 0;
        const std::size_t hi = std::min(n - 1, k + kMedianReach);
        window.clear();
        for (std::size_t j = lo; j <= hi; ++j) window.push_back(raw[j].*axis);
        const auto middle = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
        std::nth_element(window.begin(), middle, window.end());
        return *middle;
    };
    for (std::size_t k = 0; k < n; ++k) track[k] = Point{median(k, &Point::x), median(k, &Point::y)};
    return prepared;
}

std::vector<studio::TimeRange> ZoomTargetPlanner::Preparation::coverage(const studio::RecordingClipTimeline& clipTimeline) {
    std::vector<studio::TimeRange> ranges;
    ranges.reserve(clipTimeline.segments.size());
    for (const auto& segment : clipTimeline.segments) ranges.push_back({segment.sourceStart, segment.sourceEnd});
    return studio::RecordingClipTimeline::mergedSourceRanges(ranges);
}

double ZoomTargetPlanner::Preparation::sourceEnd(const studio::RecordingClipTimeline& clipTimeline) {
    return clipTimeline.segments.empty() ? clipTimeline.duration() : clipTimeline.segments.back().sourceEnd;
}

// Inside [sourceStart, sourceEnd) of at least one segment.
bool ZoomTargetPlanner::Preparation::isInsideClip(double time) const {
    const auto after = std::upper_bound(m_coverage.begin(), m_coverage.end(), time,
                                        [](double t, const studio::TimeRange& range) { return t < range.lower; });
    return after != m_coverage.begin() && time < std::prev(after)->upper;
}

std::shared_ptr<const ZoomTargetPlanner::Preparation> ZoomTargetPlanner::Preparation::make(
    const std::vector<ZoomCue>& cues, std::shared_ptr<const PointerPreparation> pointer,
    const studio::RecordingClipTimeline& clipTimeline) {
    auto prepared = std::make_shared<Preparation>();
    Preparation& p = *prepared;
    p.m_givenCues = cues;
    p.m_pointer = std::move(pointer);
    p.m_coverage = coverage(clipTimeline);
    p.m_sourceEnd = sourceEnd(clipTimeline);
    p.m_cues = cues;
    for (auto& cue : p.m_cues) {
        if (!cue.jumps() && p.m_sourceEnd - 1.1 < cue.end && cue.end < p.m_sourceEnd - 0.05) {
            cue.end = std::max(cue.start + 0.5, p.m_sourceEnd - 1.1);
        }
    }

    for (const auto& cue : p.m_cues) {
        if (!cue.isEnabled) continue;
        p.m_enabled.push_back(Candidate{cue.start, cue.end, score(cue), cue.jumps(), &cue});
        p.m_boundaries.push_back(cue.start);
        p.m_boundaries.push_back(cue.end);
    }
    std::erase_if(p.m_boundaries, [](double b) { return std::isnan(b); });
    std::sort(p.m_boundaries.begin(), p.m_boundaries.end());
    p.m_boundaries.erase(std::unique(p.m_boundaries.begin(), p.m_boundaries.end()), p.m_boundaries.end());

    std::vector<PointerSample> inside;
    for (const auto& sample : p.m_pointer->samples) {
        if (!p.isInsideClip(sample.time)) continue;
        inside.push_back(sample);
        if (sample.kind == PointerSample::Kind::press) p.m_presses.push_back(sample);
    }
    p.buildSmartTracks(inside);
    for (const double time : p.m_pointer->keystrokes) {
        if (p.isInsideClip(time)) p.m_keystrokes.push_back(time);
    }
    return prepared;
}

bool ZoomTargetPlanner::Preparation::serves(const std::vector<ZoomCue>& cues, const PointerPreparation* pointer,
                                            const studio::RecordingClipTimeline& clipTimeline) const {
    return pointer == m_pointer.get() && sourceEnd(clipTimeline) == m_sourceEnd && cues == m_givenCues &&
           coverage(clipTimeline) == m_coverage;
}

ZoomTargetPlanner::ZoomTargetPlanner(const std::vector<ZoomCue>& cues, const recorder::PointerCaptureFile& pointer,
                                     const studio::RecordingClipTimeline& clipTimeline)
    : ZoomTargetPlanner(Preparation::make(cues, PointerPreparation::make(pointer), clipTimeline), clipTimeline) {}

ZoomTargetPlanner::ZoomTargetPlanner(std::shared_ptr<const Preparation> preparation,
                                     const studio::RecordingClipTimeline& clipTimeline)
    : m_prepared(std::move(preparation)), m_prep(*m_prepared), m_clip(clipTimeline), m_duration(clipTimeline.duration()) {
    double head = 0;
    for (const auto& segment : m_clip.segments) {
        m_segmentEnds.push_back(head + segment.editorLength());
        head = m_segmentEnds.back();
    }
}

ZoomTargetPlanner::Cursor ZoomTargetPlanner::cursor() const { return m_cursor; }

void ZoomTargetPlanner::resume(const Cursor& cursor) {
    m_cursor = cursor;
    m_previousTarget = cursor.previousTarget >= 0 ? &m_prep.m_cues[static_cast<std::size_t>(cursor.previousTarget)] : nullptr;
    m_effectNow = EffectCache{};
    m_effectAhead = EffectCache{};
}

std::optional<Point> ZoomTargetPlanner::track(double tau) const {
    const std::vector<Point>& track = m_prep.m_pointer->track;
    if (track.empty()) return std::nullopt;
    const double pos = (tau - m_prep.m_pointer->trackStart) * kTrackRate;
    if (!(pos > 0)) return track.front();
    const double floorPos = std::floor(pos);
    if (floorPos >= static_cast<double>(track.size() - 1)) return track.back();
    const auto i = static_cast<std::size_t>(floorPos);
    const double f = pos - floorPos;
    return Point{track[i].x + (track[i + 1].x - track[i].x) * f, track[i].y + (track[i + 1].y - track[i].y) * f};
}

void ZoomTargetPlanner::Preparation::buildSmartTracks(const std::vector<PointerSample>& inside) {
    for (const auto& cue : m_cues) {
        if (cue.anchorMode != ZoomAnchorMode::smartAnchor) continue;
        if (m_smartTracks.contains(cue.id)) continue;
        auto& entries = m_smartTracks[cue.id];
        const double z = std::max(1.0, cue.zoom);

        std::vector<PointerSample> candidates;
        for (const auto& sample : inside) {
            if (cue.start <= sample.time && sample.time <= cue.end) candidates.push_back(sample);
        }
        if (candidates.empty()) {
            const PointerSample* before = nullptr;
            const PointerSample* after = nullptr;
            for (const auto& sample : inside) {
                if (sample.time < cue.start) before = &sample;
                if (!after && sample.time > cue.start) after = &sample;
            }
            if (before) candidates.push_back(*before);
            else if (after) candidates.push_back(*after);
            else continue;
        }

        struct Cluster {
            double minX, minY, maxX, maxY, firstTime;
            std::optional<double> pressTime;
        };
        std::vector<Cluster> clusters;
        for (const auto& sample : candidates) {
            const Point p = sample.point;
            bool joined = false;
            if (!clusters.empty()) {
                Cluster& open = clusters.back();
                const double minX = std::min(open.minX, p.x), maxX = std::max(open.maxX, p.x);
                const double minY = std::min(open.minY, p.y), maxY = std::max(open.maxY, p.y);
                if (maxX - minX <= 0.5 / z && maxY - minY <= 0.7 / z) {
                    open = Cluster{minX, minY, maxX, maxY, open.firstTime, open.pressTime};
                    joined = true;
                }
            }
            if (!joined) clusters.push_back(Cluster{p.x, p.y, p.x, p.y, sample.time, std::nullopt});
            if (sample.kind == PointerSample::Kind::press && !clusters.back().pressTime) {
                clusters.back().pressTime = sample.time;
            }
        }
        const bool anyPress = std::any_of(clusters.begin(), clusters.end(),
                                          [](const Cluster& c) { return c.pressTime.has_value(); });
        for (const auto& cluster : clusters) {
            if (anyPress && !cluster.pressTime) continue;
            const double time = cluster.pressTime ? std::max(cue.start, *cluster.pressTime - 0.3) : cluster.firstTime;
            entries.push_back(SmartEntry{time, Point{(cluster.minX + cluster.maxX) / 2, (cluster.minY + cluster.maxY) / 2}});
        }
    }
}

std::optional<Point> ZoomTargetPlanner::smartAnchor(const ZoomCue& cue, double tau) const {
    const auto found = m_prep.m_smartTracks.find(cue.id);
    if (found == m_prep.m_smartTracks.end() || found->second.empty()) return std::nullopt;
    const auto& entries = found->second;
    const auto after = std::upper_bound(entries.begin(), entries.end(), tau,
                                        [](double t, const Preparation::SmartEntry& e) { return t < e.time; });
    if (after == entries.begin()) return std::nullopt;
    return std::prev(after)->point;
}

const ZoomCue* ZoomTargetPlanner::cueInEffect(double tau) const {
    // One pass: the best covering cue, and the neighbours a gap may bridge.
    const Preparation::Candidate* chosen = nullptr;
    const Preparation::Candidate* previous = nullptr;
    const Preparation::Candidate* next = nullptr;
    for (const auto& candidate : m_prep.m_enabled) {
        if (candidate.start <= tau && tau <= candidate.end) {
            if (!chosen || candidate.score > chosen->score ||
                (candidate.score == chosen->score && candidate.start >= chosen->start)) {
                chosen = &candidate;
            }
        } else if (!chosen) {
            if (candidate.end < tau && (!previous || candidate.end > previous->end)) previous = &candidate;
            if (candidate.start > tau && (!next || candidate.start < next->start)) next = &candidate;
        }
    }
    if (chosen) return chosen->cue;
    if (previous && next && next->start - previous->end <= 0.9 && !previous->jumps && !next->jumps) {
        return previous->cue;
    }
    return nullptr;
}

const ZoomCue* ZoomTargetPlanner::cueInEffect(double tau, EffectCache& cache) const {
    if (cache.lower < tau && tau < cache.upper) return cache.cue;
    const ZoomCue* cue = cueInEffect(tau);
    const std::vector<double>& boundaries = m_prep.m_boundaries;
    const auto above = std::upper_bound(boundaries.begin(), boundaries.end(), tau);
    const bool onBoundary = above != boundaries.begin() && *std::prev(above) == tau;
    if (!onBoundary && !std::isnan(tau)) {
        cache.lower = above == boundaries.begin() ? -std::numeric_limits<double>::infinity() : *std::prev(above);
        cache.upper = above == boundaries.end() ? std::numeric_limits<double>::infinity() : *above;
        cache.cue = cue;
    }
    return cue;
}

// RecordingClipTimeline::location() with the segment found by bisection over the running ends,
// which sum the same lengths in the same order, so the answer is the same to the bit.
std::optional<studio::RecordingClipTimeline::Location> ZoomTargetPlanner::clipLocation(double editorTime) const {
    if (m_segmentEnds.empty() || !(m_segmentEnds.back() > 0)) return std::nullopt;
    const double t = std::min(m_segmentEnds.back(), std::isfinite(editorTime) && editorTime > 0 ? editorTime : 0.0);
    const auto above = std::upper_bound(m_segmentEnds.begin(), m_segmentEnds.end(), t);
    const auto i = std::min(static_cast<std::size_t>(above - m_segmentEnds.begin()), m_segmentEnds.size() - 1);
    const auto& segment = m_clip.segments[i];
    const double head = i == 0 ? 0.0 : m_segmentEnds[i - 1];
    const double length = segment.editorLength();
    const double sourceLength = segment.sourceEnd - segment.sourceStart;
    const double offset = std::min(length, std::max(0.0, t - head));
    const double sourceTime =
        sourceLength >= 0 ? segment.sourceStart + std::min(sourceLength, segment.speed * offset) : segment.sourceStart;
    return studio::RecordingClipTimeline::Location{i, segment.id, head, offset, sourceTime};
}

ZoomTargetPlanner::Location ZoomTargetPlanner::locate(double editorTime) const {
    const auto location = clipLocation(editorTime);
    if (!location) return Location{0, std::nullopt, m_duration, 0};
    double segmentEnd = m_duration;
    if (location->segmentIndex + 1 < m_clip.segments.size()) {
        const auto& segment = m_clip.segments[location->segmentIndex];
        const double length = std::max(0.0, segment.sourceEnd - segment.sourceStart) /
                              std::max(segment.speed, studio::RecordingClipTimeline::minimumSpeed);
        segmentEnd = std::max(editorTime, location->editorStart + length - 0.0001);
    }
    return Location{location->sourceTime, location->segmentIndex, segmentEnd, location->editorStart};
}

double ZoomTargetPlanner::sourceTimeAt(double editorTime, const Location& here) const {
    if (!here.segment) return 0;
    // As RecordingClipTimeline::location() maps a time inside this segment.
    const auto& segment = m_clip.segments[*here.segment];
    const double length = segment.editorLength();
    const double sourceLength = segment.sourceEnd - segment.sourceStart;
    const double offset = std::min(length, std::max(0.0, std::min(editorTime, m_duration) - here.editorStart));
    return sourceLength >= 0 ? segment.sourceStart + std::min(sourceLength, segment.speed * offset) : segment.sourceStart;
}

ZoomTargetPlanner::Frame ZoomTargetPlanner::next(double t, Point previousAnchor) {
    Frame frame;
    const Location here = locate(t);
    const double s = here.sourceTime;
    const double s30 = sourceTimeAt(std::min(here.segmentEnd, t + 0.3), here);
    const double s50 = sourceTimeAt(std::min(here.segmentEnd, t + 0.5), here);
    const double s80 = sourceTimeAt(std::min(here.segmentEnd, t + 0.8), here);
    frame.sourceTime = s;
    frame.segmentChanged = m_cursor.hasPrevious && (!m_cursor.previousSegment || !here.segment || *m_cursor.previousSegment != *here.segment);

    // Target and evaluation time.
    const ZoomCue* cue0 = cueInEffect(s, m_effectNow);
    const ZoomCue* cue30 = cueInEffect(s30, m_effectAhead);
    const ZoomCue* target = cue30;
    if (cue0 && cue0->jumps()) target = cue0;
    else if (cue30 && cue30->jumps()) target = cue0;
    const double evaluation = target && target->jumps() ? s : s30;
    double m = target ? magnification(*target, evaluation) : 1;
    const ZoomAnchorMode mode = target ? target->anchorMode : ZoomAnchorMode::pinnedAnchor;

    double speedFactor = 0;
    if (target && mode == ZoomAnchorMode::pointerAnchor) {
        const auto a = track(evaluation - 0.25);
        const auto b = track(evaluation + 0.25);
        const double v = a && b ? 2 * pointDistance(*a, *b) : 0;
        speedFactor = smoothstep(std::clamp((v * m - 0.5) / 1.5, 0.0, 1.0));
    }

    Point aim{0.5, 0.5};
    if (target) {
        const Point pinned{unitClamp(target->pinnedPoint.x), unitClamp(target->pinnedPoint.y)};
        switch (mode) {
            case ZoomAnchorMode::pointerAnchor: aim = track(evaluation + 0.15 * speedFactor).value_or(pinned); break;
            case ZoomAnchorMode::smartAnchor: aim = smartAnchor(*target, evaluation).value_or(pinned); break;
            case ZoomAnchorMode::pinnedAnchor: aim = pinned; break;
        }
    }
    const double bias = target ? target->boundsBias : 0;
    Point center = biasedViewCenter(aim, mode, m, bias);

    // Press cursors: the latest press at or before s, and at or before s50.
    const std::vector<PointerSample>& presses = m_prep.m_presses;
    const std::vector<double>& keystrokes = m_prep.m_keystrokes;
    const auto pressCount = static_cast<std::ptrdiff_t>(presses.size());
    while (m_cursor.pressAtSource + 1 < pressCount && presses[m_cursor.pressAtSource + 1].time <= s) ++m_cursor.pressAtSource;
    const std::ptrdiff_t lookaheadBefore = m_cursor.pressAtLookahead;
    while (m_cursor.pressAtLookahead + 1 < pressCount && presses[m_cursor.pressAtLookahead + 1].time <= s50) ++m_cursor.pressAtLookahead;
    const bool consumedPress = m_cursor.pressAtLookahead != lookaheadBefore;
    while (m_cursor.keystrokeCursor < keystrokes.size() && keystrokes[m_cursor.keystrokeCursor] < s30 - 1.0) ++m_cursor.keystrokeCursor;
    const bool typing = m_cursor.keystrokeCursor < keystrokes.size() && keystrokes[m_cursor.keystrokeCursor] <= s30 + 0.3;

    const bool targetChanged = m_cursor.hasPrevious ? !sameTarget(target, m_previousTarget) : target != nullptr;
    if (target && mode == ZoomAnchorMode::pointerAnchor) {
        if (targetChanged || frame.segmentChanged) {
            m_cursor.heldValid = false;
            m_cursor.held = Point{0, 0};
        }
        if (consumedPress) {
            m_cursor.held = biasedViewCenter(presses[m_cursor.pressAtLookahead].point, mode, m, bias);
            m_cursor.heldValid = true;
        }
        const bool clickHolds = m_cursor.pressAtLookahead >= 0 && s50 - presses[m_cursor.pressAtLookahead].time < 0.55;
        if (!m_cursor.heldValid) {
            m_cursor.held = center;
        } else if (!clickHolds) {
            const double k = typing ? 2 - speedFactor : 1;
            const double zone = k * (1 - 0.65 * speedFactor) * 0.35 / (2 * m);
            const auto follow = [zone](double held, double wanted) {
                if (wanted > held + zone) return wanted - zone;
                if (wanted < held - zone) return wanted + zone;
                return held;
            };
            m_cursor.held = Point{follow(m_cursor.held.x, center.x), follow(m_cursor.held.y, center.y)};
        }
        const double h = halfExtent(m);
        m_cursor.held = Point{std::clamp(m_cursor.held.x, h, 1 - h), std::clamp(m_cursor.held.y, h, 1 - h)};
        m_cursor.heldValid = true;
        center = m_cursor.held;
    } else if (targetChanged || frame.segmentChanged) {
        m_cursor.heldValid = false;
        m_cursor.held = Point{0, 0};
    }

    // A click about to happen far from the view lowers the magnification so it stays in view.
    if (target && mode != ZoomAnchorMode::pinnedAnchor && !target->jumps()) {
        double cap = m;
        for (std::ptrdiff_t k = m_cursor.pressAtLookahead + 1; k < pressCount && presses[k].time <= s80; ++k) {
            const PointerSample& press = presses[k];
            double d = 0;
            const bool quickSecond = k > 0 && press.time - presses[k - 1].time < 0.6;
            if (quickSecond) {
                // Measured from where the view holds when the click before it comes: the current
                // aim once that click is under way, else the place of that click itself. (In a
                // sped-up clip both clicks of a pair lie ahead together for a while; measured from
                // the current aim, every pair elsewhere on the screen, a double click too, would
                // pull the zoom out and back in.)
                const Point from = k - 1 > m_cursor.pressAtLookahead
                                       ? biasedViewCenter(presses[k - 1].point, mode, m, bias)
                                       : center;
                d = std::max(std::abs(press.point.x - from.x), std::abs(press.point.y - from.y));
            } else {
                if (press.time - s > 0.35) continue;
                d = std::max(std::abs(press.point.x - previousAnchor.x), std::abs(press.point.y - previousAnchor.y));
            }
            if (d <= 0.0001) continue;
            cap = std::min(cap, std::max(1.0, 0.9 / (2 * d)));
        }
        if (!(0.88 * m < cap)) m = cap;
    }

    const double h = halfExtent(m);
    center = Point{std::clamp(center.x, h, 1 - h), std::clamp(center.y, h, 1 - h)};
    const double unitHalf = 1 / (2 * m);
    Point unit = m_cursor.previousUnit;
    if (1 - 2 * unitHalf > 0.0005) {
        unit = Point{unitFromCenter(center.x, unitHalf).value_or(0.5), unitFromCenter(center.y, unitHalf).value_or(0.5)};
    }

    frame.target = target;
    frame.magnification = m;
    frame.unit = unit;
    frame.center = center;
    if (m_cursor.pressAtSource >= 0) {
        frame.latestPressPoint = presses[m_cursor.pressAtSource].point;
        frame.latestPressTime = presses[m_cursor.pressAtSource].time;
    }

    m_previousTarget = target;
    m_cursor.previousTarget = target ? target - m_prep.m_cues.data() : -1;
    m_cursor.previousSegment = here.segment;
    m_cursor.hasPrevious = true;
    m_cursor.previousUnit = unit;
    return frame;
}

}  // namespace studio::zoom
