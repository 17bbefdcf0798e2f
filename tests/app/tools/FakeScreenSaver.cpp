// SPDX-License-Identifier: MIT
// A stand-in for the session's screen saver service, for the recording test: owns
// org.freedesktop.ScreenSaver on the session bus and prints each Inhibit and UnInhibit it gets,
// one line each, to standard output.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <cstdio>

class ScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        std::printf("Inhibit %u %s: %s\n", ++m_last, qPrintable(application), qPrintable(reason));
        std::fflush(stdout);
        return m_last;
    }
    void UnInhibit(uint cookie) {
        std::printf("UnInhibit %u\n", cookie);
        std::fflush(stdout);
    }

private:
    uint m_last = 0;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ScreenSaver service;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/ScreenSaver", &service, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.ScreenSaver")) {
        std::fprintf(stderr, "can't own org.freedesktop.ScreenSaver: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "FakeScreenSaver.moc"
