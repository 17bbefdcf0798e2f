#include "foundation/Parallel.h"

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs `body` on a thread of its own limited to the first CPU it may use now.
template <typename Body>
void onOneCore(Body body) {
    std::jthread thread([&] {
        cpu_set_t allowed;
        ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
        int first = 0;
        while (!CPU_ISSET(first, &allowed)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        body();
    });
}

TEST(ParallelTest, PictureThreadsFollowTheCoresTheProcessMayUse) {
    onOneCore([] { EXPECT_EQ(foundation::pictureThreads(), 1); });
    EXPECT_GE(foundation::pictureThreads(), 1);
    EXPECT_LE(foundation::pictureThreads(3), 3);
}

TEST(ParallelTest, EveryItemRunsOnceWhateverTheThreads) {
    for (const int threads : {0, 1, 4, 64}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> runs(37);
        foundation::runInParallel(runs.size(), threads, [&](std::size_t i) { ++runs[i]; });
        for (const auto& count : runs) EXPECT_EQ(count, 1);
    }
}

}  // namespace
