// A gate a worker thread passes while it is open and waits at while it is closed, until the test
// opens it: for holding work at a chosen step. It starts open.
#pragma once

#include <condition_variable>
#include <mutex>

namespace testing_support {

class Gate {
public:
    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Returns once the gate is open.
    void pass() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
};

}  // namespace testing_support
