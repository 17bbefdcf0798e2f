// SPDX-License-Identifier: MIT
// A stand-in for the desktop's settings portal, for the desktop tests: owns
// org.freedesktop.portal.Desktop on the session bus and answers the colour scheme it was
// started with ("light" or "dark"). Each later line on standard input, "light" or "dark",
// changes the scheme and sends SettingChanged, as a desktop does when the user switches.
// Every other setting is unknown to it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

}  // namespace

class AppearancePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit AppearancePortal(bool dark) : m_dark(dark) {}

    void setDark(bool dark) {
        m_dark = dark;
        QDBusMessage changed =
            QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.portal.Settings"),
                                       QStringLiteral("SettingChanged"));
        changed << kNamespace << kKey << QVariant::fromValue(QDBusVariant(scheme()));
        QDBusConnection::sessionBus().send(changed);
        std::printf("%s\n", dark ? "dark" : "light");
        std::fflush(stdout);
    }

public slots:
    // The value comes wrapped in a second variant, as the portal's Read has always given it.
    QDBusVariant Read(const QString& nameSpace, const QString& key, const QDBusMessage& message) {
        if (nameSpace != kNamespace || key != kKey) {
            QDBusConnection::sessionBus().send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found")));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme())));
    }

private:
    // 1 asks for dark, 2 for light.
    uint scheme() const { return m_dark ? 1u : 2u; }

    bool m_dark;
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const bool dark = argc > 1 && std::string(argv[1]) == "dark";
    AppearancePortal portal(dark);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "can't own org.freedesktop.portal.Desktop: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &portal, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            input.setEnabled(false);
            return;
        }
        if (line == "dark" || line == "light") portal.setDark(line == "dark");
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "FakeAppearancePortal.moc"
