#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace app {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly QCoreApplication::quit(), so the event
// loop returns and the clean-up after it runs (session end, temporary folder removal) instead
// of the process dying mid-write. The handler only writes the signal number into a socket
// pair; the main thread reads it through a QSocketNotifier.
//
// At most one exists at a time. Its destructor puts the previous handlers back.
class SignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // Runs at the first signal in place of quit(), so the program can end what it is doing
    // (a recording is saved first); any later signal quits at once.
    void setOnFirstSignal(std::function<void()> handler) { m_onFirstSignal = std::move(handler); }

signals:
    // Emitted on the main thread for each signal caught, just before quit() is called.
    void signalReceived(int signalNumber);

private:
    void readSignals();

    std::function<void()> m_onFirstSignal;
    bool m_sawSignal = false;
    int m_readFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace app
