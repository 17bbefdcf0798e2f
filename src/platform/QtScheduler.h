#pragma once

#include <functional>
#include <memory>

#include "foundation/Clock.h"

class QObject;

namespace platform {

// The program's Scheduler: runs each job from the Qt event loop of the thread that made the
// scheduler (the main thread). Destroying the scheduler drops the jobs that haven't run yet,
// so a job never outlives the object that scheduled it through here.
class QtScheduler final : public foundation::Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    // Call on the scheduler's thread. A delay that is negative or not a number means "as
    // soon as possible"; one beyond what a Qt timer holds (about 24 days) is cut to that.
    foundation::ScheduledTask schedule(double delaySeconds, std::function<void()> job) override;

private:
    // Context of every pending timer: deleting it cancels them all.
    std::unique_ptr<QObject> m_context;
};

}  // namespace platform
