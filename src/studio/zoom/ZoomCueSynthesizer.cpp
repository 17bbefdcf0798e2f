#include "studio/zoom/ZoomCueSynthesizer.h"

#include <algorithm>
#include <cmath>

namespace studio::zoom {

namespace {

using recorder::PointerPressEvent;
using recorder::PointerTravelSample;

constexpr double kLongestPress = 30;
constexpr double kDwellRadius = 0.015;
constexpr double kShortestDwell = 0.8;
constexpr double kLongestDwell = 4.0;
constexpr double kApproachWindow = 1.5;
constexpr double kApproachDistance = 0.12;
constexpr double kClickExclusion = 1.0;
constexpr double kDwellActivity = 1.2;
constexpr double kLeadIn = 0.3;
constexpr double kEarliestStart = 0.001;
constexpr double kTail = 2.5;
constexpr double kFarMove = 0.45;
constexpr double kNearGap = 2.5;
constexpr double kFarGap = 1.0;
constexpr double kShortestZoom = 1.4;
constexpr double kCoverage = 0.7;

struct Activity {
    double start = 0;
    double end = 0;
    Point point;
    Point lastPoint;
};

struct Span {
    double start = 0;
    double end = 0;
    Point firstPoint;
    Point lastPoint;
    std::vector<Point> points;
};

bool usable(double time, double x, double y) { return std::isfinite(time) && x >= 0 && x <= 1 && y >= 0 && y <= 1; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double spread(std::span<const Point> spanPoints, std::span<const Point> travelPoints, double Point::*axis) {
    std::vector<double> own, travel;
    for (const auto& p : spanPoints) own.push_back(p.*axis);
    for (const auto& p : travelPoints) travel.push_back(p.*axis);
    std::optional<double> lo, hi;
    for (const auto& range : {ZoomCueSynthesizer::valueRange(own, false), ZoomCueSynthesizer::valueRange(travel, true)}) {
        if (!range) continue;
        lo = lo ? std::min(*lo, range->first) : range->first;
        hi = hi ? std::max(*hi, range->second) : range->second;
    }
    return lo ? *hi - *lo : 0;
}

}  // namespace

std::optional<std::pair<double, double>> ZoomCueSynthesizer::valueRange(std::vector<double> values, bool trimmed) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t m = values.size();
    if (trimmed && m >= 10) return std::pair{values[m / 10], values[9 * m / 10]};
    return std::pair{values.front(), values.back()};
}

double ZoomCueSynthesizer::horizontalSpread(std::span<const Point> spanPoints, std::span<const Point> travelPoints) {
    return spread(spanPoints, travelPoints, &Point::x);
}

double ZoomCueSynthesizer::verticalSpread(std::span<const Point> spanPoints, std::span<const Point> travelPoints) {
    return spread(spanPoints, travelPoints, &Point::y);
}

std::vector<ZoomCueSynthesizer::Dwell> ZoomCueSynthesizer::dwells(std::span<const PointerTravelSample> t,
                                                                  double cutoff) {
    std::vector<Dwell> found;
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        const double begin = t[i].time;
        if (!(begin < cutoff)) break;
        const Point center{t[i].x, t[i].y};
        std::size_t k = i + 1;
        while (k < n && distance(Point{t[k].x, t[k].y}, center) <= kDwellRadius) ++k;
        const double end = k < n ? t[k].time : t[n - 1].time;
        const double length = end - begin;
        if (length >= kShortestDwell && length <= kLongestDwell) {
            double farthest = -1;
            for (std::size_t j = i; j-- > 0;) {
                if (begin - t[j].time > kApproachWindow) break;
                farthest = std::max(farthest, distance(Point{t[j].x, t[j].y}, center));
            }
            if (farthest >= kApproachDistance) found.push_back(Dwell{begin, end, center});
        }
        i = k;
    }
    return found;
}

std::vector<ZoomCue> ZoomCueSynthesizer::synthesize(const recorder::PointerCaptureFile& pointer, double duration) {
    if (!std::isfinite(duration) || !(duration > 0)) return {};
    const double pressCutoff = duration - 1.0;
    const double endCutoff = duration - 1.3;

    std::vector<PointerPressEvent> presses;
    for (const auto& press : pointer.presses) {
        if (usable(press.time, press.x, press.y)) presses.push_back(press);
    }
    std::stable_sort(presses.begin(), presses.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    std::vector<PointerTravelSample> travel;
    for (const auto& sample : pointer.travel) {
        if (usable(sample.time, sample.x, sample.y)) travel.push_back(sample);
    }
    std::stable_sort(travel.begin(), travel.end(), [](const auto& a, const auto& b) { return a.time < b.time; });

    std::vector<Activity> activities;
    std::vector<double> pressStarts;
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const auto& press = presses[i];
        if (press.phase != PointerPressEvent::PressPhase::down || !(press.time < pressCutoff)) continue;
        pressStarts.push_back(press.time);
        // A press on the program's own controls (recorded where they cover the area) is no
        // activity of the recorded content; the pointer resting there before it isn't either.
        if (press.onOwnWindow.value_or(false)) continue;
        const PointerPressEvent* release = nullptr;
        for (std::size_t j = i + 1; j < presses.size(); ++j) {
            if (presses[j].phase == PointerPressEvent::PressPhase::up && presses[j].button == press.button) {
                release = &presses[j];
                break;
            }
        }
        Activity activity{press.time, press.time, Point{press.x, press.y}, Point{press.x, press.y}};
        if (release) {
            activity.end = std::clamp(release->time, press.time, press.time + kLongestPress);
            activity.lastPoint = Point{release->x, release->y};
        }
        activities.push_back(activity);
    }

    for (const auto& dwell : dwells(travel, pressCutoff)) {
        const bool nearClick = std::any_of(pressStarts.begin(), pressStarts.end(), [&](double s) {
            return std::abs(s - dwell.start) < kClickExclusion || (dwell.start < s && s < dwell.end);
        });
        if (!nearClick) activities.push_back(Activity{dwell.start, dwell.start + kDwellActivity, dwell.point, dwell.point});
    }
    std::stable_sort(activities.begin(), activities.end(), [](const auto& a, const auto& b) { return a.start < b.start; });

    std::vector<Span> spans;
    for (const auto& activity : activities) {
        const double start = std::max(kEarliestStart, activity.start - kLeadIn);
        const double end = activity.end + kTail;
        if (!spans.empty()) {
            Span& last = spans.back();
            const double gap = distance(activity.point, last.lastPoint) >= kFarMove ? kFarGap : kNearGap;
            if (last.end + gap >= start) {
                last.end = std::max(last.end, end);
                last.lastPoint = activity.lastPoint;
                last.points.push_back(activity.point);
                last.points.push_back(activity.lastPoint);
                continue;
            }
        }
        spans.push_back(Span{start, end, activity.point, activity.lastPoint, {activity.point, activity.lastPoint}});
    }

    std::vector<ZoomCue> cues;
    std::size_t cursor = 0;
    std::vector<Point> inside;
    for (const auto& span : spans) {
        const double end = std::min(span.end, endCutoff);
        if (!(end - span.start >= kShortestZoom)) continue;
        while (cursor < travel.size() && travel[cursor].time < span.start) ++cursor;
        inside.clear();
        for (std::size_t k = cursor; k < travel.size() && travel[k].time <= end; ++k) {
            inside.push_back(Point{travel[k].x, travel[k].y});
        }
        const double s = std::max(horizontalSpread(span.points, inside), verticalSpread(span.points, inside));
        double zoom = 2.0;
        if (s > 0.0001) zoom = std::clamp(std::round(kCoverage / s * 10) / 10, 1.3, 2.0);

        ZoomCue cue;
        cue.start = span.start;
        cue.end = end;
        cue.zoom = zoom;
        cue.pinnedPoint = Point{unitClamp(span.firstPoint.x), unitClamp(span.firstPoint.y)};
        cue.boundsBias = 0.25;
        cues.push_back(cue);
    }
    return cues;
}

}  // namespace studio::zoom
