#include "app/SignalWatcher.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "foundation/Log.h"

namespace app {

namespace {

constexpr std::array kWatchedSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the socket pair, read by the signal handler. A handler can reach nothing
// but globals; this one is set before the handlers are installed and reset after they are
// removed. -1 while no watcher exists.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

// What was installed before us, for each of kWatchedSignals in order.
std::array<struct sigaction, kWatchedSignals.size()> g_previousActions{};

// Runs in signal context: only async-signal-safe calls, errno left as found.
void handleSignal(int signalNumber) {
    const int savedErrno = errno;
    const int fd = g_writeFd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full socket means a quit is already pending; dropping the byte loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    Q_ASSERT(g_writeFd < 0);

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        foundation::log::notice("Could not watch for termination signals: " +
                                std::generic_category().message(errno));
        return;
    }
    m_readFd = fds[0];
    g_writeFd = fds[1];

    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readSignals);

    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted system calls: the rest of the program need not expect EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        ::sigaction(kWatchedSignals[i], &action, &g_previousActions[i]);
    }
}

SignalWatcher::~SignalWatcher() {
    if (m_readFd < 0) {
        return;
    }
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        ::sigaction(kWatchedSignals[i], &g_previousActions[i], nullptr);
    }
    ::close(g_writeFd.exchange(-1));
    ::close(m_readFd);
}

void SignalWatcher::readSignals() {
    std::array<unsigned char, 16> buffer{};
    bool caught = false;
    for (;;) {
        const ssize_t count = ::read(m_readFd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;  // drained (EAGAIN)
        }
        for (ssize_t i = 0; i < count; ++i) {
            emit signalReceived(buffer[static_cast<std::size_t>(i)]);
        }
        caught = true;
    }
    if (!caught) return;
    if (m_onFirstSignal && !std::exchange(m_sawSignal, true)) {
        m_onFirstSignal();
        return;
    }
    QCoreApplication::quit();
}

}  // namespace app
