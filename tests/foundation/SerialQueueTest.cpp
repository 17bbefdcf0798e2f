#include "foundation/SerialQueue.h"

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace foundation {
namespace {

TEST(SerialQueueTest, RunsJobsOneAtATimeInOrderOnItsOwnThread) {
    SerialQueue queue("kc.test.order");
    EXPECT_EQ(queue.label(), "kc.test.order");

    constexpr int kJobs = 1000;
    std::vector<int> order;  // touched only by the queue's jobs until drain() returns
    std::set<std::thread::id> threads;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < kJobs; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
            running.fetch_sub(1);
        });
    }
    queue.drain();

    ASSERT_EQ(order.size(), static_cast<std::size_t>(kJobs));
    for (int i = 0; i < kJobs; ++i) ASSERT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(SerialQueueTest, KeepsEachProducersOrderWhenManyThreadsQueue) {
    SerialQueue queue("kc.test.producers");
    constexpr int kProducers = 4;
    constexpr int kJobsEach = 500;
    std::vector<std::vector<int>> seen(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kJobsEach; ++i) queue.async([&seen, p, i] { seen[p].push_back(i); });
        });
    }
    for (auto& producer : producers) producer.join();
    queue.drain();

    for (int p = 0; p < kProducers; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(kJobsEach));
        for (int i = 0; i < kJobsEach; ++i) ASSERT_EQ(seen[p][i], i);
    }
}

TEST(SerialQueueTest, SyncRunsAfterEarlierJobsAndReturnsWhatTheJobThrew) {
    SerialQueue queue("kc.test.sync");
    std::vector<int> order;
    queue.async([&] { order.push_back(1); });
    queue.sync([&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    EXPECT_THROW(queue.sync([] { throw std::runtime_error("job failed"); }), std::runtime_error);
    // The queue keeps working after a job threw.
    queue.sync([&] { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueueTest, DestructorRunsEveryQueuedJobIncludingJobsQueuedByJobs) {
    std::atomic<int> done{0};
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::thread opener;
    {
        SerialQueue queue("kc.test.shutdown");
        queue.async([opened] { opened.wait(); });
        for (int i = 0; i < 50; ++i) queue.async([&done] { ++done; });
        queue.async([&queue, &done] { queue.async([&done] { done += 100; }); });
        opener = std::thread([&gate] { gate.set_value(); });
    }
    opener.join();
    EXPECT_EQ(done.load(), 150);
}

}  // namespace
}  // namespace foundation
