#include "foundation/Log.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace foundation::log {
namespace {

// Collects what is logged while it lives, and restores the default output afterwards.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is called under the log's lock, so the vector needs no lock of its own.
        setSinkForTesting([this](Channel channel, std::string_view line) {
            m_lines.emplace_back(channel, std::string(line));
        });
    }
    void TearDown() override { setSinkForTesting({}); }

    std::vector<std::pair<Channel, std::string>> m_lines;
};

TEST_F(LogTest, SinkReceivesNoticesWithThePrefixAndDiagnosticsAsTheyStand) {
    notice("History index unreadable; starting afresh");
    diagnostic("frames=120 dropped=0");
    notice("");

    const std::vector<std::pair<Channel, std::string>> expected{
        {Channel::Notice, "[Kestrel Capture] History index unreadable; starting afresh"},
        {Channel::Diagnostic, "frames=120 dropped=0"},
        {Channel::Notice, "[Kestrel Capture] "},
    };
    EXPECT_EQ(m_lines, expected);
}

TEST_F(LogTest, LinesFromManyThreadsArriveWhole) {
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i) notice("thread " + std::to_string(t));
        });
    }
    for (auto& thread : threads) thread.join();

    ASSERT_EQ(m_lines.size(), static_cast<std::size_t>(kThreads * kLinesEach));
    std::vector<int> perThread(kThreads, 0);
    for (const auto& [channel, line] : m_lines) {
        ASSERT_TRUE(line.starts_with("[Kestrel Capture] thread ")) << line;
        ++perThread.at(std::stoi(line.substr(line.rfind(' ') + 1)));
    }
    for (int count : perThread) EXPECT_EQ(count, kLinesEach);
}

TEST(LogDefaultTest, WithoutASinkEverythingGoesToStandardErrorAndStandardOutputStaysQuiet) {
    setSinkForTesting({});
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    notice("disk almost full");
    diagnostic("tick");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(err, "[Kestrel Capture] disk almost full\ntick\n");
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace foundation::log
