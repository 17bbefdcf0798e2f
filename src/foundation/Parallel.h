#pragma once

#include <cstddef>
#include <functional>

namespace foundation {

// Runs `work(i)` for every i below `count`, spread over up to `threads` threads (the calling
// thread among them), and returns once every item is done. Items are handed out one at a time,
// so unequal items still keep every thread busy. When no helper thread can be started, the
// calling thread does all of them.
void runInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& work);

// The cores this process may run on (fewer than the machine's under `taskset` or a container's
// CPU set), at least 1.
[[nodiscard]] int usableCores();

// The threads a pass over one large picture should use: the usable cores, at most `limit`.
[[nodiscard]] int pictureThreads(int limit = 8);

}  // namespace foundation
