#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "foundation/BackgroundTask.h"

namespace platform {

// A MainThreadPoster for tests: posted closures wait until the test drains them, and the thread
// that drains plays the main thread. Knobs: the number waiting, and a bounded wait for posts
// made by a worker thread.
class FakeMainThreadPoster final : public foundation::MainThreadPoster {
public:
    // Any thread.
    void post(std::function<void()> job) override;

    // Runs the closures posted so far, and those they post, in order, on the calling thread.
    // Returns how many ran.
    int drain();
    [[nodiscard]] int pendingCount() const;
    // Waits until at least `count` closures wait to be drained, or `limit` passed; true when
    // they are there.
    [[nodiscard]] bool waitForPending(int count, std::chrono::milliseconds limit) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_posted;
    std::deque<std::function<void()>> m_pending;  // guarded by m_mutex
};

}  // namespace platform
