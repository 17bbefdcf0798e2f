#pragma once

#include <sched.h>

namespace testing_whisper {

// Keeps this process on the core it runs on while it lives. Whisper's threads wait for each
// other by spinning, and with random weights every window is decoded again at each fallback
// temperature: beside a full test run, four spinning threads take minutes for what one thread
// does in seconds. The recogniser takes as many threads as it has cores.
class OnOneCore {
public:
    OnOneCore() {
        m_pinned = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        const int core = sched_getcpu();
        if (!m_pinned || core < 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        m_pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OnOneCore() {
        if (m_pinned) sched_setaffinity(0, sizeof m_before, &m_before);
    }
    OnOneCore(const OnOneCore&) = delete;
    OnOneCore& operator=(const OnOneCore&) = delete;

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};

}  // namespace testing_whisper
