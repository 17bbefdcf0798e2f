#include "foundation/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace foundation {

void runInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next = 0;
    const auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    std::vector<std::jthread> helpers;
    const auto helperCount = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
    try {
        for (std::size_t i = 1; i < helperCount; ++i) {
            helpers.emplace_back(drain);
        }
    } catch (const std::system_error&) {
        // Fewer threads than hoped for: the ones running, this one included, do every item.
    }
    drain();
}

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

int pictureThreads(int limit) {
    return std::clamp(usableCores(), 1, std::max(limit, 1));
}

}  // namespace foundation
