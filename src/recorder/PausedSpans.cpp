#include "recorder/PausedSpans.h"

#include <algorithm>

namespace recorder {

namespace {
// Events a little after the end (a release as the recording stops) still belong to it.
constexpr double kTailSlack = 0.5;
}  // namespace

void PausedSpans::pause(double uptime) {
    if (!m_openSince) m_openSince = uptime;
}

void PausedSpans::resume(double uptime) {
    if (!m_openSince) return;
    m_intervals.push_back({*m_openSince, uptime});
    m_openSince.reset();
}

bool PausedSpans::contains(double uptime) const {
    return std::any_of(m_intervals.begin(), m_intervals.end(), [uptime](const PauseInterval& p) {
        return p.start <= uptime && uptime <= p.end;
    });
}

void PausedSpans::clear() {
    m_intervals.clear();
    m_openSince.reset();
}

void PausedSpans::closeOpenPause(double now) { resume(now); }

std::optional<double> PausedSpans::movieTime(double uptime, double videoStart,
                                             double duration) const {
    double paused = 0;
    for (const PauseInterval& p : m_intervals) {
        if (p.start >= uptime) continue;
        paused += std::max(0.0, std::min(uptime, p.end) - p.start);
    }
    const double t = uptime - videoStart - paused;
    if (!(t >= 0 && t <= duration + kTailSlack)) return std::nullopt;
    return std::min(duration, t);
}

}  // namespace recorder
