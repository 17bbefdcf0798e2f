#include "foundation/Throttle.h"

#include <vector>

#include <gtest/gtest.h>

namespace foundation {
namespace {

TEST(ThrottleTest, RunsAtMostOncePerIntervalAndEndsWithTheLatest) {
    FakeClock clock;
    std::vector<int> runs;
    {
        Throttle throttle(clock, clock, 0.5);
        throttle.request([&] { runs.push_back(1); });
        EXPECT_EQ(runs, std::vector<int>{1}) << "the first runs at once";
        throttle.request([&] { runs.push_back(2); });
        throttle.request([&] { runs.push_back(3); });
        clock.advance(0.49);
        EXPECT_EQ(runs.size(), 1u);
        clock.advance(0.01);
        EXPECT_EQ(runs, (std::vector<int>{1, 3})) << "only the newest waiting job";
        throttle.request([&] { runs.push_back(4); });
        EXPECT_TRUE(throttle.hasPending());
        throttle.flush();
        EXPECT_EQ(runs.back(), 4);
        clock.advance(2);
        EXPECT_EQ(runs.size(), 3u) << "a flushed job does not run again";
        throttle.request([&] { runs.push_back(5); });
        EXPECT_EQ(runs.back(), 5) << "after a quiet interval it runs at once";
        throttle.request([&] { runs.push_back(6); });
    }
    clock.advance(1);
    EXPECT_EQ(runs.back(), 5) << "a throttle that is gone runs nothing";
}

}  // namespace
}  // namespace foundation
