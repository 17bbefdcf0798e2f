#include "foundation/SerialQueue.h"

#include <cassert>
#include <exception>
#include <future>
#include <utility>

#include <pthread.h>

namespace foundation {

SerialQueue::SerialQueue(std::string label) : m_label(std::move(label)) {
    m_thread = std::thread([this] { run(); });
    // Shows the queue's label in debuggers and `top -H`; the kernel keeps 15 characters.
    pthread_setname_np(m_thread.native_handle(), m_label.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& job) {
    // From a job of this queue the wait below could never end.
    assert(std::this_thread::get_id() != m_thread.get_id());
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    async([&job, &done] {
        try {
            job();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    // Rethrows what the job threw, on the caller's thread.
    finished.get();
}

void SerialQueue::drain() {
    sync([] {});
}

void SerialQueue::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // Stopping still runs what is queued, including jobs queued by those jobs.
        if (m_jobs.empty()) return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace foundation
