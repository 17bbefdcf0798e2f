#include "library/ThumbnailSlots.h"

#include <algorithm>

namespace library {

std::optional<foundation::Uuid> ThumbnailSlots::acquire(Resume resume) {
    {
        std::lock_guard lock(m_mutex);
        if (m_running >= m_limit) {
            const foundation::Uuid id = foundation::Uuid::make();
            m_waiters.emplace_back(id, std::move(resume));
            return id;
        }
        ++m_running;
    }
    resume(true);
    return std::nullopt;
}

void ThumbnailSlots::release() {
    Resume next;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            m_running = std::max(0, m_running - 1);
            return;
        }
        // The slot passes on; running stays as it is.
        next = std::move(m_waiters.front().second);
        m_waiters.pop_front();
    }
    next(true);
}

void ThumbnailSlots::cancelWaiter(const foundation::Uuid& id) {
    Resume cancelled;
    {
        std::lock_guard lock(m_mutex);
        const auto found =
            std::ranges::find(m_waiters, id, &std::pair<foundation::Uuid, Resume>::first);
        if (found == m_waiters.end()) return;
        cancelled = std::move(found->second);
        m_waiters.erase(found);
    }
    cancelled(false);
}

int ThumbnailSlots::running() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

std::vector<foundation::Uuid> ThumbnailSlots::waiterIDs() const {
    std::lock_guard lock(m_mutex);
    std::vector<foundation::Uuid> ids;
    for (const auto& waiter : m_waiters) ids.push_back(waiter.first);
    return ids;
}

}  // namespace library
