#include "platform/QtScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QObject>
#include <QTimer>

namespace platform {

namespace {

int timerMilliseconds(double delaySeconds)
{
    constexpr double kLongest = std::numeric_limits<int>::max();
    if (!(delaySeconds > 0.0))  // negative, zero or NaN
        return 0;
    // Rounded up: a job may run late, never early.
    return static_cast<int>(std::min(std::ceil(delaySeconds * 1000.0), kLongest));
}

}  // namespace

QtScheduler::QtScheduler() : m_context(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

foundation::ScheduledTask QtScheduler::schedule(double delaySeconds, std::function<void()> job)
{
    auto cancelled = std::make_shared<bool>(false);
    // A precise timer: Qt's default for long delays is a coarse one that may fire early.
    QTimer::singleShot(timerMilliseconds(delaySeconds), Qt::PreciseTimer, m_context.get(),
                       [cancelled, job = std::move(job)] {
                           if (!*cancelled)
                               job();
                       });
    return foundation::ScheduledTask(std::move(cancelled));
}

}  // namespace platform
