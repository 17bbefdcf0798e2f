#include "platform/fake/FakeMainThreadPoster.h"

#include <utility>

namespace platform {

void FakeMainThreadPoster::post(std::function<void()> job) {
    {
        std::scoped_lock lock(m_mutex);
        m_pending.push_back(std::move(job));
    }
    m_posted.notify_all();
}

int FakeMainThreadPoster::drain() {
    int ran = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::scoped_lock lock(m_mutex);
            if (m_pending.empty()) return ran;
            job = std::move(m_pending.front());
            m_pending.pop_front();
        }
        job();  // unlocked: it may post again
        ++ran;
    }
}

int FakeMainThreadPoster::pendingCount() const {
    std::scoped_lock lock(m_mutex);
    return static_cast<int>(m_pending.size());
}

bool FakeMainThreadPoster::waitForPending(int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_posted.wait_for(lock, limit,
                             [&] { return static_cast<int>(m_pending.size()) >= count; });
}

}  // namespace platform
