#include "foundation/Clock.h"

#include <algorithm>
#include <chrono>

namespace foundation {

Date SystemClock::now() const {
    return Date::now();
}

double SystemClock::uptime() const {
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FakeClock::FakeClock(Date start) : m_now(start) {}

ScheduledTask FakeClock::schedule(double delaySeconds, std::function<void()> job) {
    // A negative or NaN delay means "as soon as time moves", like a zero-delay timer.
    const double due = m_uptime + std::max(0.0, delaySeconds);
    auto cancelled = std::make_shared<bool>(false);
    m_queue.emplace(std::make_pair(due, m_sequence++), Entry{std::move(job), cancelled});
    return ScheduledTask(std::move(cancelled));
}

void FakeClock::advance(double seconds) {
    const double target = m_uptime + std::max(0.0, seconds);
    // Take one job at a time: a job may schedule or cancel others, so the queue is looked at
    // afresh after each.
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        auto first = m_queue.begin();
        const double due = first->first.first;
        Entry entry = std::move(first->second);
        m_queue.erase(first);
        if (due > m_uptime) {
            m_now = m_now.addingSeconds(due - m_uptime);
            m_uptime = due;
        }
        if (!*entry.cancelled) entry.job();
    }
    if (target > m_uptime) {
        m_now = m_now.addingSeconds(target - m_uptime);
        m_uptime = target;
    }
}

int FakeClock::pendingCount() const {
    return static_cast<int>(std::ranges::count_if(
        m_queue, [](const auto& item) { return !*item.second.cancelled; }));
}

}  // namespace foundation
