#include "app/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace app {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() { end(); }

void ScreenSaverInhibitor::begin(const std::string& reason) {
    end();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    m_isHeld = true;
    const std::uint64_t generation = ++m_generation;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Kestrel Capture") << QString::fromStdString(reason);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                QDBusPendingReply<std::uint32_t> reply = *finished;
                if (reply.isError()) return;
                if (generation != m_generation || !m_isHeld) {
                    release(reply.value());
                    return;
                }
                m_cookie = reply.value();
            });
}

void ScreenSaverInhibitor::end() {
    m_isHeld = false;
    if (auto cookie = std::exchange(m_cookie, std::nullopt)) release(*cookie);
}

void ScreenSaverInhibitor::release(std::uint32_t cookie) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    bus.asyncCall(call);
}

}  // namespace app
