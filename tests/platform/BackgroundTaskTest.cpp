#include "foundation/BackgroundTask.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/SerialQueue.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/fake/FakeMainThreadPoster.h"

namespace {

using foundation::BackgroundTask;
using foundation::CancellationSeries;
using foundation::CancellationToken;
using foundation::Lifetime;
using foundation::SerialQueue;
using platform::FakeMainThreadPoster;

constexpr auto kLimit = std::chrono::seconds(10);

// Holds a queue's thread until the test lets it go, so the test can act while a job waits.
// The job owns what it touches, so the gate may go while the job is still waking up.
class QueueGate {
public:
    explicit QueueGate(SerialQueue& queue) {
        auto entered = std::make_shared<std::promise<void>>();
        std::future<void> hasEntered = entered->get_future();
        queue.async([entered, released = m_release.get_future().share()] {
            entered->set_value();
            released.wait();
        });
        // Bounded: a queue that never runs fails here instead of hanging.
        EXPECT_EQ(hasEntered.wait_for(kLimit), std::future_status::ready);
    }
    ~QueueGate() { open(); }
    void open() {
        if (!m_opened) m_release.set_value();
        m_opened = true;
    }

private:
    std::promise<void> m_release;
    bool m_opened = false;
};

class BackgroundTaskFakePosterTest : public testing::Test {
protected:
    FakeMainThreadPoster poster;
    SerialQueue queue{"kc.test.background"};
    Lifetime receiver;

    BackgroundTask task(CancellationToken token = {}) {
        return {.queue = queue, .poster = poster, .receiver = receiver.handle(), .token = token};
    }
    // Waits until the queue has run everything queued so far (and so posted what it posts).
    void finishQueue() { queue.drain(); }
};

TEST_F(BackgroundTaskFakePosterTest, WorkRunsOnTheQueueAndTheResultOnTheDrainingThread) {
    std::thread::id workedOn;
    std::thread::id doneOn;
    std::optional<std::string> delivered;
    foundation::runOffMain(
        task(),
        [&](const CancellationToken& token) {
            workedOn = std::this_thread::get_id();
            return std::string(token.isCancelled() ? "cancelled" : "page 1");
        },
        [&](std::string result) {
            doneOn = std::this_thread::get_id();
            delivered = std::move(result);
        });
    bool voidDone = false;
    foundation::runOffMain(task(), [] {}, [&] { voidDone = true; });

    finishQueue();
    EXPECT_FALSE(delivered) << "nothing runs before the main thread drains";
    EXPECT_EQ(poster.drain(), 2);
    EXPECT_EQ(delivered, "page 1");
    EXPECT_TRUE(voidDone);
    EXPECT_NE(workedOn, std::this_thread::get_id());
    EXPECT_EQ(doneOn, std::this_thread::get_id());
}

TEST_F(BackgroundTaskFakePosterTest, CancelledJobsAreSkippedOrTheirResultsDropped) {
    struct Case {
        const char* name;
        bool cancelBeforeWork;  // else after the work, before the main thread takes the result
    };
    for (const Case c : {Case{"before the work starts", true}, Case{"before delivery", false}}) {
        SCOPED_TRACE(c.name);
        CancellationToken token;
        bool worked = false;
        bool done = false;
        {
            QueueGate gate(queue);
            foundation::runOffMain(task(token), [&] { worked = true; }, [&] { done = true; });
            if (c.cancelBeforeWork) token.cancel();
        }
        finishQueue();
        if (!c.cancelBeforeWork) token.cancel();
        poster.drain();
        EXPECT_EQ(worked, !c.cancelBeforeWork);
        EXPECT_FALSE(done);
    }
}

TEST_F(BackgroundTaskFakePosterTest, ANewerJobOfASeriesDropsTheOlderOnesResult) {
    CancellationSeries scans;
    std::vector<int> delivered;
    std::vector<bool> sawCancelled;
    QueueGate gate(queue);
    for (int i = 1; i <= 3; ++i) {
        foundation::runOffMain(
            task(scans.next()),
            [&sawCancelled, i](const CancellationToken& token) {
                sawCancelled.push_back(token.isCancelled());
                return i;
            },
            [&](int result) { delivered.push_back(result); });
    }
    gate.open();
    finishQueue();
    poster.drain();
    EXPECT_EQ(delivered, std::vector<int>{3});
    // The older jobs were cancelled before they started, so only the newest worked.
    EXPECT_EQ(sawCancelled, std::vector<bool>{false});
}

TEST_F(BackgroundTaskFakePosterTest, AReceiverThatEndedBeforeDeliveryNeverHearsTheResult) {
    auto doomed = std::make_unique<Lifetime>();
    bool done = false;
    foundation::runOffMain({.queue = queue, .poster = poster, .receiver = doomed->handle()},
                           [] { return 7; }, [&](int) { done = true; });
    finishQueue();
    ASSERT_EQ(poster.pendingCount(), 1);
    doomed.reset();
    poster.drain();
    EXPECT_FALSE(done);
    EXPECT_FALSE(Lifetime::Handle().isAlive()) << "a handle of no receiver is never alive";
}

// An owner as the program writes one: its receiver Lifetime, and its queue last, so the queue
// finishes the work in flight before the rest of the owner goes.
struct Owner {
    ~Owner() {
        if (onDestroy) onDestroy();
    }
    std::function<void()> onDestroy;
    int heard = 0;
    Lifetime lifetime;
    SerialQueue queue{"kc.test.owner"};
};

TEST_F(BackgroundTaskFakePosterTest, AJobThatOutlivesItsOwnerEndsQuietly) {
    auto owner = std::make_unique<Owner>();
    std::promise<void> release;
    std::promise<void> started;
    foundation::runOffMain(
        {.queue = owner->queue, .poster = poster, .receiver = owner->lifetime.handle()},
        [released = release.get_future().share(), &started] {
            started.set_value();
            released.wait();
            return 1;
        },
        [owner = owner.get()](int) { ++owner->heard; });
    ASSERT_EQ(started.get_future().wait_for(kLimit), std::future_status::ready);

    // The job is still running when the owner starts to go; its queue waits for it.
    owner->onDestroy = [&] { release.set_value(); };
    owner.reset();
    EXPECT_EQ(poster.pendingCount(), 1);
    EXPECT_EQ(poster.drain(), 1) << "the result was posted, and dropped on the main thread";
}

class BackgroundTaskQtTest : public testing::Test {
protected:
    BackgroundTaskQtTest() {
        if (!QCoreApplication::instance()) m_application.emplace(s_argc, s_argv);
    }

    // Runs the event loop until `done` holds, at most a generous bound.
    static void runUntil(const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        check.start(1);
        QTimer::singleShot(std::chrono::milliseconds(kLimit), &loop, &QEventLoop::quit);
        if (!done()) loop.exec();
    }

    static inline int s_argc = 1;
    static inline char s_name[] = "kc_platform_tests";
    static inline char* s_argv[] = {s_name, nullptr};
    std::optional<QCoreApplication> m_application;
    SerialQueue m_queue{"kc.test.qt-background"};
};

TEST_F(BackgroundTaskQtTest, ResultsComeBackOnTheMainThreadOnlyToLivingReceivers) {
    auto doomed = std::make_unique<QObject>();
    QObject survivor;
    // Two handles of one object share its marker and end together.
    const Lifetime::Handle first = platform::lifetimeOf(doomed.get());
    const Lifetime::Handle second = platform::lifetimeOf(doomed.get());
    EXPECT_EQ(doomed->children().size(), 1);

    std::optional<std::thread::id> doomedHeard;
    std::optional<std::thread::id> survivorHeard;
    {
        QueueGate gate(m_queue);
        foundation::runOffMain(
            {.queue = m_queue, .poster = platform::mainThreadPoster(), .receiver = second},
            [] { return 1; }, [&](int) { doomedHeard = std::this_thread::get_id(); });
        // Posted after the first, so it runs after the first was dropped or run.
        foundation::runOffMain(
            {.queue = m_queue,
             .poster = platform::mainThreadPoster(),
             .receiver = platform::lifetimeOf(&survivor)},
            [] { return 2; }, [&](int) { survivorHeard = std::this_thread::get_id(); });
        doomed.reset();
        EXPECT_FALSE(first.isAlive());
    }
    runUntil([&] { return survivorHeard.has_value(); });
    ASSERT_TRUE(survivorHeard.has_value());
    EXPECT_EQ(*survivorHeard, std::this_thread::get_id());
    EXPECT_FALSE(doomedHeard.has_value());
    EXPECT_FALSE(platform::lifetimeOf(nullptr).isAlive());
}

}  // namespace
