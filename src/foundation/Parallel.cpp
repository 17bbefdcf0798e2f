#include "foundation/Parallel.h"

#ifdef __linux__
#include <sched.h>
#endif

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

int pictureThreads(int limit) {
    // The cores this process may run on, which is fewer than the machine's under a CPU set
    // (taskset, a container's quota): threads beyond them only wait for each other.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
    return std::clamp(cores, 1, std::max(limit, 1));
}

}  // namespace foundation
