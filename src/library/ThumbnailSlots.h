#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/Uuid.h"

namespace library {

// Admits at most `limit` thumbnail loads at once; later requests wait first in, first out. A
// finished load hands its slot straight to the oldest waiter. Callable from any thread; the
// resume callbacks run outside the lock, on the thread that granted or cancelled.
class ThumbnailSlots {
public:
    // Called once: true when the caller now holds a slot (and must release() it exactly once),
    // false when its wait was cancelled.
    using Resume = std::function<void(bool granted)>;

    explicit ThumbnailSlots(int limit = 4) : m_limit(limit) {}

    // Grants a free slot at once (resume(true) before returning, and no id), else queues the
    // request and returns the id that cancels its wait.
    std::optional<foundation::Uuid> acquire(Resume resume);
    // Gives a slot back: to the oldest waiter when there is one, else to the pool.
    void release();
    // Ends a wait with false. An id no longer waiting (its slot was granted) is ignored.
    void cancelWaiter(const foundation::Uuid& id);

    int running() const;
    std::vector<foundation::Uuid> waiterIDs() const;

private:
    const int m_limit;
    mutable std::mutex m_mutex;
    int m_running = 0;                                          // guarded by m_mutex
    std::deque<std::pair<foundation::Uuid, Resume>> m_waiters;  // guarded by m_mutex; oldest first
};

}  // namespace library
