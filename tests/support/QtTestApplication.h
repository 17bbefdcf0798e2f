#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QTimer>

namespace testing_support {

// Widgets, fonts, the clipboard and screens need an application object. One is made on first
// use and shared by every test of the process; it is never destroyed, because Qt's own static
// caches (pixmaps, fonts) would otherwise outlive it at exit.
inline QApplication& ensureApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    if (QCoreApplication::instance()) std::abort();  // a plain core or GUI application came first
    static int argc = 1;
    static char name[] = "kc_tests";
    static char* argv[] = {name, nullptr};
    return *new QApplication(argc, argv);
}

// Runs the event loop until `done` holds; false when `timeout` ran out first. Between
// checks it sleeps in the loop until an event comes, and a timer wakes it every 10 ms for
// conditions no event of this thread announces (a file written, another client's change).
// The limit only keeps a broken backend from hanging the run: callers assert on the result
// with a message saying what never happened.
inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    if (done()) return true;
    QTimer wake;
    wake.start(10);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace testing_support
