// Waiting, with a limit, for a condition no event announces: another process starting, a file
// appearing. The condition is checked at once, then again after pauses that grow from 1 ms to
// 50 ms, and a last time at the limit.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace testing_support {

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    std::chrono::milliseconds pause(1);
    while (!condition()) {
        const auto now = Clock::now();
        if (now >= deadline) return condition();
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace testing_support
