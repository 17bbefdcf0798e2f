#pragma once

#include <QObject>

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

signals:
    // Emitted on the main thread for each signal caught, just before quit() is called.
    void signalReceived(int signalNumber);

private:
    void readSignals();

    int m_readFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace app
