#pragma once

#include <optional>

namespace recorder {

// The timeline of a recording's movie with its pauses cut out, as the screen and camera
// writers keep it: the first sample taken starts the movie at 0, and every later sample is
// shifted back by the length of the pauses before it. A pause that began before the first
// sample counts only from that sample on, so one with no sample before it adds nothing.
// Times are uptime seconds of one clock. Not thread-safe: its writer guards it.
class MoviePauseShift {
public:
    // Whether a sample taken at `t` belongs in the movie: not while paused, and not taken
    // before the latest resume (even when it arrives after it).
    [[nodiscard]] bool accepts(double t) const;
    // Starts the movie at `t` unless it has started.
    void startAt(double t);
    // Seconds into the movie of a sample taken at `t`; below 0 for one before the start.
    [[nodiscard]] double movieTime(double t) const;

    // Nothing while paused.
    void pause(double t);
    // Nothing unless paused.
    void resume(double t);

    [[nodiscard]] std::optional<double> startTime() const { return m_startTime; }
    [[nodiscard]] bool isPaused() const { return m_pauseStartTime.has_value(); }
    [[nodiscard]] std::optional<double> pauseStartTime() const { return m_pauseStartTime; }

private:
    std::optional<double> m_startTime;
    std::optional<double> m_pauseStartTime;
    std::optional<double> m_resumeTime;
    double m_totalPauseDuration = 0;
};

}  // namespace recorder
