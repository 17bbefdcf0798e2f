#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "foundation/SerialQueue.h"

namespace foundation {

// Tells a background job that its result is no longer wanted. Copies share one flag: the owner
// keeps a copy to cancel, the job keeps one to check between its steps. Every member is
// callable from any thread.
class CancellationToken {
public:
    // A fresh token, not cancelled.
    CancellationToken() = default;

    void cancel() const { m_source.request_stop(); }
    [[nodiscard]] bool isCancelled() const { return m_source.stop_requested(); }
    // The same flag for code that takes a std::stop_token (scans, stop callbacks).
    [[nodiscard]] std::stop_token stopToken() const { return m_source.get_token(); }

private:
    // A handle: cancelling through a const copy cancels the shared state.
    mutable std::stop_source m_source;
};

// Jobs of one kind where only the newest counts (a newer refresh cancels the older scan):
// next() cancels the token it handed out before and hands out a fresh one. Destroying the
// series cancels its last token. Use from the owner's thread only.
class CancellationSeries {
public:
    CancellationSeries() = default;
    ~CancellationSeries() { cancel(); }
    CancellationSeries(const CancellationSeries&) = delete;
    CancellationSeries& operator=(const CancellationSeries&) = delete;

    [[nodiscard]] CancellationToken next() {
        m_current.cancel();
        m_current = CancellationToken();
        return m_current;
    }
    // Cancels the newest job without starting another.
    void cancel() const { m_current.cancel(); }

private:
    CancellationToken m_current;
};

// How long a receiver of background results lives. An object holds one as a member and hands
// out handles; a completion queued for it runs only while the Lifetime exists, so an object
// destroyed first never hears from a job it started. Make, end and check it on the main thread;
// handle() may be called on any thread while the Lifetime surely exists, and handles may be
// copied on any thread.
class Lifetime {
public:
    class Handle {
    public:
        // A handle of no receiver: never alive.
        Handle() = default;
        // Main thread only: the answer holds until the main thread next destroys something.
        [[nodiscard]] bool isAlive() const { return !m_alive.expired(); }

    private:
        friend class Lifetime;
        explicit Handle(std::weak_ptr<const bool> alive) : m_alive(std::move(alive)) {}
        std::weak_ptr<const bool> m_alive;
    };

    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    [[nodiscard]] Handle handle() const { return Handle(m_alive); }
    // Ends it before the holder's destructor does, e.g. first thing in that destructor.
    void end() { m_alive.reset(); }

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// Carries closures to the main thread. The program's poster goes through the Qt event loop
// (platform/QtMainThreadPoster.h); tests use a fake they drain by hand.
class MainThreadPoster {
public:
    virtual ~MainThreadPoster() = default;
    // Callable from any thread; returns at once. `job` runs later on the main thread, after
    // the jobs posted before it. When the main thread's event loop is gone it is dropped
    // (destroyed without running, possibly on the calling thread).
    virtual void post(std::function<void()> job) = 0;
};

// Where a background job runs and whom its result is for.
struct BackgroundTask {
    SerialQueue& queue;         // runs the work, in order with the queue's other jobs
    MainThreadPoster& poster;   // must outlive every job of the queue
    Lifetime::Handle receiver;  // `done` is dropped once the receiver's Lifetime has ended
    CancellationToken token = {};  // cancelled: work not started is skipped, results dropped
};

// Hands `result` to `done` on the main thread, unless `token` is cancelled or `receiver` has
// ended by then: both are checked on the main thread just before `done` would run. Callable
// from any thread. A dropped `done` and its result are destroyed on whichever thread drops them.
template <typename Done, typename... Result>
void deliverOnMain(MainThreadPoster& poster, Lifetime::Handle receiver, CancellationToken token,
                   Done done, Result... result) {
    static_assert(sizeof...(Result) <= 1, "one result at most");
    if (token.isCancelled()) return;
    poster.post([receiver = std::move(receiver), token = std::move(token),
                 done = std::move(done), ... result = std::move(result)]() mutable {
        if (token.isCancelled() || !receiver.isAlive()) return;
        done(std::move(result)...);
    });
}

// Runs `work` on the task's queue and hands what it returns to `done` on the main thread,
// through deliverOnMain. `work` may take the token (const CancellationToken&) to check between
// its steps; it is skipped when the token is cancelled before it starts, and a void `work`
// pairs with a `done` that takes nothing. Call from any thread; returns at once.
//
// The work runs on the queue's thread and must only use what outlives the queue (an owner
// holds the queue as its last member so the queue's destructor finishes the work first).
// `done` runs on the main thread and may use its receiver freely: it only runs while the
// receiver lives.
template <typename Work, typename Done>
void runOffMain(const BackgroundTask& task, Work work, Done done) {
    task.queue.async([&poster = task.poster, receiver = task.receiver, token = task.token,
                      work = std::move(work), done = std::move(done)]() mutable {
        if (token.isCancelled()) return;
        const auto call = [&] {
            if constexpr (std::is_invocable_v<Work&, const CancellationToken&>) {
                return work(std::as_const(token));
            } else {
                return work();
            }
        };
        using Result = decltype(call());
        if constexpr (std::is_void_v<Result>) {
            call();
            deliverOnMain(poster, std::move(receiver), std::move(token), std::move(done));
        } else {
            deliverOnMain(poster, std::move(receiver), std::move(token), std::move(done), call());
        }
    });
}

}  // namespace foundation
