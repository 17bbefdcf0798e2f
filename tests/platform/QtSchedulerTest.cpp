#include "platform/QtScheduler.h"

#include <limits>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

int g_argc = 1;
char g_arg0[] = "kc_platform_tests";
char* g_argv[] = {g_arg0, nullptr};

class QtSchedulerTest : public testing::Test {
protected:
    // Runs the event loop until a job calls finish(). The bound is far beyond every delay used
    // here; it only keeps a broken scheduler from hanging the run.
    void runUntilFinished()
    {
        bool bounded = false;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &m_loop, [&] {
            bounded = true;
            m_loop.quit();
        });
        bound.start(10'000);
        m_loop.exec();
        EXPECT_FALSE(bounded) << "the finishing job never ran";
    }
    void finish() { m_loop.quit(); }

    QCoreApplication m_app{g_argc, g_argv};
    QEventLoop m_loop;
};

TEST_F(QtSchedulerTest, RunsJobsInDueOrderAndSkipsCancelledOnes)
{
    platform::QtScheduler scheduler;
    std::vector<std::string> ran;
    foundation::ScheduledTask cancelledByJob;

    scheduler.schedule(0.03, [&] {
        ran.push_back("late");
        // A job may schedule the next one, as an animation step does.
        scheduler.schedule(0.0, [&] {
            ran.push_back("chained");
            finish();
        });
    });
    scheduler.schedule(0.01, [&] {
        ran.push_back("early");
        cancelledByJob.cancel();
    });
    scheduler.schedule(0.01, [&] { ran.push_back("early, scheduled second"); });
    scheduler.schedule(0.02, [&] { ran.push_back("cancelled at once"); }).cancel();
    cancelledByJob = scheduler.schedule(0.02, [&] { ran.push_back("cancelled by a job"); });

    runUntilFinished();
    const std::vector<std::string> expected{"early", "early, scheduled second", "late",
                                            "chained"};
    EXPECT_EQ(ran, expected);
}

TEST_F(QtSchedulerTest, DelaysBelowZeroOrNotANumberRunSoon)
{
    platform::QtScheduler scheduler;
    std::vector<std::string> ran;
    scheduler.schedule(-1.0, [&] { ran.push_back("negative"); });
    scheduler.schedule(std::numeric_limits<double>::quiet_NaN(), [&] { ran.push_back("nan"); });
    scheduler.schedule(0.01, [&] { finish(); });

    runUntilFinished();
    const std::vector<std::string> expected{"negative", "nan"};
    EXPECT_EQ(ran, expected);
}

TEST_F(QtSchedulerTest, DestroyingTheSchedulerDropsPendingJobs)
{
    bool ran = false;
    {
        platform::QtScheduler gone;
        gone.schedule(0.0, [&] { ran = true; });
        gone.schedule(0.005, [&] { ran = true; });
    }
    platform::QtScheduler scheduler;
    scheduler.schedule(0.01, [&] { finish(); });

    runUntilFinished();
    EXPECT_FALSE(ran);
}

}  // namespace
