#pragma once

#include <functional>
#include <optional>

#include "foundation/Clock.h"

namespace foundation {

// Runs a repeated job at most once per interval, always ending with the latest one: the first
// request runs at once, later ones within the interval wait for its end (only the newest waiting
// job runs then), and flush() runs a waiting job at once. For writes that are costly to repeat
// during a drag (settings files are synced whole on every write). The owner's thread only.
class Throttle {
public:
    Throttle(const Clock& clock, Scheduler& scheduler, double intervalSeconds);
    ~Throttle();
    Throttle(const Throttle&) = delete;
    Throttle& operator=(const Throttle&) = delete;

    void request(std::function<void()> job);
    void flush();
    bool hasPending() const { return m_pending != nullptr; }

private:
    void runPending();

    const Clock& m_clock;
    Scheduler& m_scheduler;
    double m_interval;
    std::optional<double> m_lastRun;
    std::function<void()> m_pending;
    std::optional<ScheduledTask> m_timer;
};

}  // namespace foundation
