#include "app/ScreenSaverInhibitor.h"

#include <utility>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/ScreenSaverSuspender.h"

namespace app {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(platform::ScreenSaverSuspender* fallback,
                                           QDBusConnection bus, QObject* parent)
    : QObject(parent), m_fallback(fallback), m_bus(std::move(bus)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() { end(); }

void ScreenSaverInhibitor::begin(const std::string& reason) {
    end();
    m_isHeld = true;
    const std::uint64_t generation = ++m_generation;
    if (!m_bus.isConnected()) {
        suspendServer();
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Kestrel Capture") << QString::fromStdString(reason);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                QDBusPendingReply<std::uint32_t> reply = *finished;
                const bool current = generation == m_generation && m_isHeld;
                if (reply.isError()) {
                    if (current) suspendServer();
                    return;
                }
                if (!current) {
                    release(reply.value());
                    return;
                }
                m_cookie = reply.value();
            });
}

void ScreenSaverInhibitor::end() {
    m_isHeld = false;
    if (auto cookie = std::exchange(m_cookie, std::nullopt)) release(*cookie);
    if (std::exchange(m_suspendsServer, false) && m_fallback) m_fallback->setSuspended(false);
}

void ScreenSaverInhibitor::suspendServer() {
    if (m_fallback && m_fallback->setSuspended(true)) m_suspendsServer = true;
}

void ScreenSaverInhibitor::release(std::uint32_t cookie) {
    if (!m_bus.isConnected()) return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    m_bus.asyncCall(call);
}

}  // namespace app
