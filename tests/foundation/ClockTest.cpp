#include "foundation/Clock.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Records which job ran and where the clock stood at that moment.
struct JobRun {
    std::string name;
    double uptime;
    double seconds;  // now(), as seconds since the reference date
    bool operator==(const JobRun&) const = default;
};

class FakeClockTest : public ::testing::Test {
protected:
    std::function<void()> record(std::string name) {
        return [this, name = std::move(name)] {
            m_runs.push_back({name, m_clock.uptime(), m_clock.now().secondsSinceReferenceDate()});
        };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& run : m_runs) result.push_back(run.name);
        return result;
    }

    FakeClock m_clock{Date::fromSecondsSinceReferenceDate(500.0)};
    const double m_start = m_clock.uptime();
    std::vector<JobRun> m_runs;
};

TEST_F(FakeClockTest, RunsJobsInDueOrderAndSameDueJobsInScheduleOrder) {
    m_clock.schedule(2.0, record("c"));
    m_clock.schedule(1.0, record("a"));
    m_clock.schedule(1.0, record("b"));
    m_clock.schedule(0.0, record("zero"));
    m_clock.schedule(-3.0, record("negative"));  // treated as due now

    m_clock.advance(5.0);

    const std::vector<JobRun> expected{
        {"zero", m_start, 500.0},
        {"negative", m_start, 500.0},
        {"a", m_start + 1.0, 501.0},
        {"b", m_start + 1.0, 501.0},
        {"c", m_start + 2.0, 502.0},
    };
    EXPECT_EQ(m_runs, expected);
    EXPECT_DOUBLE_EQ(m_clock.uptime(), m_start + 5.0);
    EXPECT_DOUBLE_EQ(m_clock.now().secondsSinceReferenceDate(), 505.0);
    EXPECT_EQ(m_clock.pendingCount(), 0);
}

TEST_F(FakeClockTest, JobsDueLaterWaitForALaterAdvance) {
    m_clock.schedule(1.0, record("early"));
    m_clock.schedule(3.0, record("late"));

    m_clock.advance(2.0);
    EXPECT_EQ(names(), std::vector<std::string>{"early"});
    EXPECT_EQ(m_clock.pendingCount(), 1);

    m_clock.advance(1.0);  // due exactly at the end of the advance: runs
    EXPECT_EQ(names(), (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(m_clock.pendingCount(), 0);
}

TEST_F(FakeClockTest, CancelledJobsNeverRunAndAreNotPending) {
    const ScheduledTask kept = m_clock.schedule(1.0, record("kept"));
    const ScheduledTask dropped = m_clock.schedule(1.0, record("dropped"));
    EXPECT_EQ(m_clock.pendingCount(), 2);

    dropped.cancel();
    EXPECT_TRUE(dropped.isCancelled());
    EXPECT_FALSE(kept.isCancelled());
    EXPECT_EQ(m_clock.pendingCount(), 1);

    m_clock.advance(10.0);
    EXPECT_EQ(names(), std::vector<std::string>{"kept"});
}

TEST_F(FakeClockTest, AJobCanCancelAnotherDueAtTheSameMoment) {
    ScheduledTask second;
    m_clock.schedule(1.0, [&] { second.cancel(); });
    second = m_clock.schedule(1.0, record("second"));

    m_clock.advance(1.0);
    EXPECT_TRUE(m_runs.empty());
}

TEST_F(FakeClockTest, JobsScheduledByJobsRunWhenDueWithinTheSameAdvance) {
    m_clock.schedule(1.0, [this] {
        record("first")();
        m_clock.schedule(0.0, record("zero delay"));  // after "peer", which was queued earlier
        m_clock.schedule(1.5, record("inside"));
        m_clock.schedule(5.0, record("outside"));
    });
    m_clock.schedule(1.0, record("peer"));

    m_clock.advance(3.0);

    const std::vector<JobRun> expected{
        {"first", m_start + 1.0, 501.0},
        {"peer", m_start + 1.0, 501.0},
        {"zero delay", m_start + 1.0, 501.0},
        {"inside", m_start + 2.5, 502.5},
    };
    EXPECT_EQ(m_runs, expected);
    EXPECT_EQ(m_clock.pendingCount(), 1);
    m_clock.advance(3.0);
    EXPECT_EQ(m_runs.back().name, "outside");
    EXPECT_DOUBLE_EQ(m_runs.back().uptime, m_start + 6.0);
}

}  // namespace
}  // namespace foundation
