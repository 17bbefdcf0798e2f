#include "foundation/Throttle.h"

#include <utility>

namespace foundation {

Throttle::Throttle(const Clock& clock, Scheduler& scheduler, double intervalSeconds)
    : m_clock(clock), m_scheduler(scheduler), m_interval(intervalSeconds) {}

Throttle::~Throttle() {
    if (m_timer) m_timer->cancel();
}

void Throttle::request(std::function<void()> job) {
    const double now = m_clock.uptime();
    if (!m_pending && (!m_lastRun || now - *m_lastRun >= m_interval)) {
        m_lastRun = now;
        job();
        return;
    }
    m_pending = std::move(job);
    if (!m_timer) {
        const double wait = m_lastRun ? m_interval - (now - *m_lastRun) : 0;
        m_timer = m_scheduler.schedule(wait > 0 ? wait : 0, [this] {
            m_timer.reset();
            runPending();
        });
    }
}

void Throttle::flush() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    runPending();
}

void Throttle::runPending() {
    if (!m_pending) return;
    auto job = std::exchange(m_pending, nullptr);
    m_lastRun = m_clock.uptime();
    job();
}

}  // namespace foundation
