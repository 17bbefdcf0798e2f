#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace foundation {

// A named queue that runs its jobs one at a time, in order, on a thread of its own. The
// destructor runs the jobs already queued, then joins the thread.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }
    // Queues a job; returns at once. Callable from any thread.
    void async(std::function<void()> job);
    // Queues a job and waits until it has run. Never call it from a job of the same queue.
    void sync(const std::function<void()>& job);
    // Waits until every job queued so far has run.
    void drain();

private:
    void run();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;  // guarded by m_mutex
    bool m_stopping = false;                   // guarded by m_mutex
    std::thread m_thread;
};

}  // namespace foundation
