#pragma once

#include <optional>
#include <vector>

namespace recorder {

// Stretches of a recording that were paused, on the uptime clock, and the mapping of an
// uptime onto the movie's own time with those stretches cut out. Shared by the pointer and
// keystroke recorders, which keep their own spans.
struct PauseInterval {
    double start = 0;
    double end = 0;
};

class PausedSpans {
public:
    // Starts a pause unless one is open.
    void pause(double uptime);
    // Closes the open pause, if any.
    void resume(double uptime);
    bool isPaused() const { return m_openSince.has_value(); }
    // True when `uptime` lies in a finished pause (ends included).
    bool contains(double uptime) const;
    void clear();

    // Closes an open pause at `now` for the mapping that follows (the recording is over).
    void closeOpenPause(double now);
    // Seconds into the movie for an event at `uptime`: the time since `videoStart` less the
    // paused time before it. None outside 0 ... duration + 0.5; later times clamp to duration.
    std::optional<double> movieTime(double uptime, double videoStart, double duration) const;

private:
    std::vector<PauseInterval> m_intervals;
    std::optional<double> m_openSince;
};

}  // namespace recorder
