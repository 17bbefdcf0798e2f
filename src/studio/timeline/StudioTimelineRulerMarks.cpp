#include "studio/timeline/StudioTimelineRulerMarks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "studio/timeline/StudioTimelineScale.h"
#include "ui/ReadoutTexts.h"

namespace studio {

namespace {

constexpr std::array kSubSecondSteps{0.1, 0.2, 0.5};
constexpr std::array kSecondSteps{1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0};
constexpr double kSubSecondSpacing = 220;
constexpr double kSecondSpacing = 110;
constexpr double kLongestStep = 1800;
constexpr double kDotSpacing = 40;

// The dot candidates for a step's leading digits (the step over its power of ten).
std::span<const int> dotCandidates(double step) {
    static constexpr std::array two{4, 2};
    static constexpr std::array oneAndAHalf{3};
    static constexpr std::array three{6, 3};
    static constexpr std::array six{6, 2};
    static constexpr std::array other{10, 5, 2};
    const double leading = step / std::pow(10.0, std::floor(std::log10(step)));
    const auto is = [leading](double digits) { return std::abs(leading - digits) < 1e-9; };
    if (is(2)) return two;
    if (is(1.5)) return oneAndAHalf;
    if (is(3)) return three;
    if (is(6)) return six;
    return other;
}

}  // namespace

double StudioTimelineRulerMarks::labelStep(double pointsPerSecond) {
    for (double step : kSubSecondSteps) {
        if (step * pointsPerSecond >= kSubSecondSpacing) return step;
    }
    for (double step : kSecondSteps) {
        if (step * pointsPerSecond >= kSecondSpacing) return step;
    }
    return kLongestStep;
}

int StudioTimelineRulerMarks::dotCountFor(double step, double pointsPerSecond) {
    if (!(step > 0)) return 1;
    for (int candidate : dotCandidates(step)) {
        if (step * pointsPerSecond / candidate >= kDotSpacing) return candidate;
    }
    return 1;
}

QString StudioTimelineRulerMarks::labelText(double time, double step) {
    if (step < 1) return studioTimeLabel(time);
    return QString::fromStdString(ui::minutesSecondsText(time));
}

StudioTimelineRulerMarks StudioTimelineRulerMarks::make(double duration, double pointsPerSecond, double scrollX,
                                                        double width,
                                                        const std::function<double(const QString&)>& textWidth) {
    StudioTimelineRulerMarks marks;
    if (!(duration > 0.2) || !(pointsPerSecond > 0) || !(width > 60) || !std::isfinite(scrollX)) return marks;
    const double step = labelStep(pointsPerSecond);
    marks.step = step;
    marks.dotCount = dotCountFor(step, pointsPerSecond);
    const auto first = static_cast<long long>(std::max(0.0, std::floor(std::max(0.0, scrollX / pointsPerSecond) / step)));
    const auto last = static_cast<long long>(std::ceil(std::min((width + scrollX) / pointsPerSecond, duration) / step));
    for (long long i = first; i <= last; ++i) {
        const double t = static_cast<double>(i) * step;
        if (t > duration) break;
        if (t > 0) {
            QString text = labelText(t, step);
            const double measured = textWidth ? textWidth(text) : 0;
            const double centre = t * pointsPerSecond - scrollX;
            // A label wholly outside the strip is left out: pulled inside, it would lie over
            // its neighbour. One reaching over an edge is kept inside it.
            if (centre + measured / 2 >= 0 && centre - measured / 2 <= width) {
                const double left = std::min(width - measured, std::max(0.0, centre - measured / 2));
                marks.labels.push_back({t, std::move(text), left});
            }
        }
        for (int j = 1; j < marks.dotCount; ++j) {
            const double u = t + j * step / marks.dotCount;
            if (u >= duration) break;
            marks.dots.push_back(u * pointsPerSecond - scrollX);
        }
    }
    return marks;
}

}  // namespace studio
