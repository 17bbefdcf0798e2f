#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>

#include <QApplication>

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

// Runs the event loop until `done` holds or `timeout` has passed.
inline void processEventsUntil(const std::function<bool()>& done,
                               std::chrono::seconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace testing_support
