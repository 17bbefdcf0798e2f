// Captures survive kill -9 at any moment. A child process takes screenshots in a loop the way
// the program does (the PNG written to the private temporary folder, then copied into History
// and entered in the index) and is killed at a random moment; the next start must find every
// file whole, old or new, no part left behind, and every capture the child had finished listed.
// The kill is SIGKILL from a timer the child arms, at a random moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include <QImage>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "capture/StillCapturer.h"
#include "foundation/AtomicFile.h"
#include "foundation/Json.h"
#include "foundation/Paths.h"
#include "library/HistoryFiles.h"
#include "library/HistoryRecovery.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/TempStorage.h"

namespace capture {
namespace {

namespace fs = std::filesystem;
namespace json = foundation::json;

constexpr int kRounds = 300;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Arms a kernel timer that sends this process SIGKILL after `microseconds`: the kill lands at
// that moment whatever the process is doing, and nothing in the test has to sleep for it.
void killMeAfter(double microseconds) {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGKILL;
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) std::_Exit(6);
    const auto nanoseconds = std::max<long long>(1, std::llround(microseconds * 1000));
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    if (::timer_settime(timer, 0, &when, nullptr) != 0) std::_Exit(6);
}

// Waits, at most `limit`, for the child to end; false when it didn't.
bool ended(pid_t child, std::chrono::milliseconds limit) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (pidfd < 0) return false;
    pollfd watch{pidfd, POLLIN, 0};
    const bool gone = ::poll(&watch, 1, static_cast<int>(limit.count())) == 1;
    ::close(pidfd);
    return gone;
}

// Takes screenshots until killed, writing each finished capture's name to `report`.
[[noreturn]] void captureUntilKilled(int report) {
    platform::FakeMovieReader movies;
    library::ScreenshotHistoryStore store(movies);
    for (unsigned n = 0;; ++n) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        image.fill(QColor::fromRgb(0xff000000u | (n * 2654435761u & 0xffffffu)));
        const auto url = ScreenshotCapturer::temporaryPNGURL();
        if (!url || !ScreenshotCapturer::writePNG(image, *url, 1)) std::_Exit(3);
        const auto taken = store.addScreenshot(*url);
        if (!taken) std::_Exit(4);
        std::error_code ignored;
        fs::remove(*url, ignored);
        const std::string line = taken->filename().string() + "\n";
        if (::write(report, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            std::_Exit(5);
        }
    }
}

std::set<std::string> linesFrom(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
    std::set<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.insert(text.substr(start, end - start));
    }
    return lines;
}

// Names in `folder` that a killed write could leave: hidden temporary files.
std::set<std::string> hiddenIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.')) names.insert(name);
    }
    return names;
}

class KilledMidCaptureTest : public testing_support::TempStorage {};

TEST_F(KilledMidCaptureTest, EveryFileIsWholeAndNoFinishedCaptureIsLost) {
    std::mt19937 random(20261216);
    // The kill falls anywhere in the first two captures or so: the window follows how long a
    // capture takes on this machine, so a loaded one is tried at every step too.
    double windowMicroseconds = 20'000;
    std::set<std::string> finished;
    std::set<std::string> checked;  // pictures already found whole; a copy is never rewritten
    int roundsThatFinishedOne = 0;

    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        // The moment of the kill, chosen at random; nothing is checked until the child is gone.
        std::uniform_real_distribution<double> killAfter(0, windowMicroseconds);
        const double killAt = killAfter(random);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            killMeAfter(killAt);
            captureUntilKilled(pipe[1]);
        }
        ::close(pipe[1]);
        if (!ended(child, std::chrono::seconds(60))) {
            ::kill(child, SIGKILL);
            ADD_FAILURE() << "the child outlived its kill timer";
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        const std::set<std::string> reported = linesFrom(pipe[0]);
        ::close(pipe[0]);
        roundsThatFinishedOne += reported.empty() ? 0 : 1;
        if (reported.empty()) windowMicroseconds *= 1.15;
        if (reported.size() > 2) windowMicroseconds *= 0.85;
        finished.insert(reported.begin(), reported.end());

        // The next start.
        platform::FakeMovieReader movies;
        library::ScreenshotHistoryStore store(movies);
        (void)library::recoverHistoryAtLaunch(store);

        const auto index = foundation::readFile(library::ScreenshotHistoryStore::indexURL());
        if (index) {
            const auto tree = json::parse(*index);
            ASSERT_TRUE(tree && tree->is_array()) << "the index is not whole: " << *index;
        } else {
            ASSERT_EQ(index.error().code, ENOENT) << index.error().description;
        }
        std::set<std::string> listed;
        for (const auto& item : store.items()) {
            listed.insert(item.fileName);
            if (!checked.insert(item.fileName).second) continue;
            const QImage picture(QString::fromStdString(item.fileURL().string()));
            EXPECT_EQ(picture.size(), QSize(kWidth, kHeight)) << item.fileName << " is not whole";
        }
        for (const std::string& name : finished) EXPECT_TRUE(listed.contains(name)) << name << " was lost";

        std::set<std::string> inHistory;
        std::error_code missing;  // no History folder before the first copy
        for (const auto& entry : fs::directory_iterator(library::historyFolderURL(), missing)) {
            inHistory.insert(entry.path().filename().string());
        }
        EXPECT_EQ(inHistory, listed) << "History holds files the index doesn't list, or parts";
        EXPECT_TRUE(hiddenIn(foundation::storageRoot()).empty());
    }
    // Kills fell both before the first capture was finished and after.
    EXPECT_GT(roundsThatFinishedOne, 0);
    EXPECT_LT(roundsThatFinishedOne, kRounds);
}

}  // namespace
}  // namespace capture
