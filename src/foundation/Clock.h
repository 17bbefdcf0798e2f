#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "foundation/Date.h"

namespace foundation {

// What time it is. Wall dates for records, uptime for durations and deadlines.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // Monotonic seconds since an arbitrary start.
    virtual double uptime() const = 0;
};

// The real clock.
class SystemClock final : public Clock {
public:
    Date now() const override;
    double uptime() const override;
};

// A scheduled job; destroying the handle does not cancel it, cancel() does.
class ScheduledTask {
public:
    ScheduledTask() = default;
    explicit ScheduledTask(std::shared_ptr<bool> cancelled) : m_cancelled(std::move(cancelled)) {}
    void cancel() const { if (m_cancelled) *m_cancelled = true; }
    bool isCancelled() const { return m_cancelled && *m_cancelled; }
    bool isValid() const { return m_cancelled != nullptr; }

private:
    std::shared_ptr<bool> m_cancelled;
};

// Runs a job after a delay, on the thread that owns the scheduler (the main thread in the
// program). Debounces, delays and animation steps go through it so tests can run them on a
// FakeClock. The Qt-backed scheduler lives in platform/.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual ScheduledTask schedule(double delaySeconds, std::function<void()> job) = 0;
};

// A clock and scheduler that only move when a test says so.
class FakeClock final : public Clock, public Scheduler {
public:
    explicit FakeClock(Date start = Date::fromSecondsSinceReferenceDate(700'000'000.0));

    Date now() const override { return m_now; }
    double uptime() const override { return m_uptime; }
    ScheduledTask schedule(double delaySeconds, std::function<void()> job) override;

    // Moves time forward, running every job that falls due on the way, in due order (jobs
    // due at the same moment run in the order they were scheduled). Jobs scheduled by a job
    // run too when they fall due within the advance.
    void advance(double seconds);
    // Jobs scheduled and neither run nor cancelled.
    int pendingCount() const;

private:
    struct Entry {
        std::function<void()> job;
        std::shared_ptr<bool> cancelled;
    };
    Date m_now;
    double m_uptime = 1000.0;
    std::uint64_t m_sequence = 0;
    std::multimap<std::pair<double, std::uint64_t>, Entry> m_queue;  // (due uptime, order)
};

}  // namespace foundation
