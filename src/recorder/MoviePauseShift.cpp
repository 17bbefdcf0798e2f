#include "recorder/MoviePauseShift.h"

#include <algorithm>

namespace recorder {

bool MoviePauseShift::accepts(double t) const {
    if (isPaused()) return false;
    return !m_resumeTime || t >= *m_resumeTime;
}

void MoviePauseShift::startAt(double t) {
    if (!m_startTime) m_startTime = t;
}

double MoviePauseShift::movieTime(double t) const {
    double m = t - m_startTime.value_or(0);
    if (m_totalPauseDuration > 0) m -= m_totalPauseDuration;
    return m;
}

void MoviePauseShift::pause(double t) {
    if (!isPaused()) m_pauseStartTime = t;
}

void MoviePauseShift::resume(double t) {
    if (!isPaused()) return;
    if (m_startTime && t > *m_pauseStartTime) {
        // A pause that began before the first sample counts only from that sample.
        const double from = std::max(*m_pauseStartTime, *m_startTime);
        if (t > from) m_totalPauseDuration += t - from;
    }
    m_pauseStartTime.reset();
    m_resumeTime = t;
}

}  // namespace recorder
