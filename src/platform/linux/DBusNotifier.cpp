#include "platform/linux/DBusNotifier.h"

#include <algorithm>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

DBusNotifier::DBusNotifier(QString applicationName, QObject* parent)
    : QObject(parent), m_applicationName(std::move(applicationName)) {
    QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                          SLOT(onActionInvoked(uint, QString)));
}

void DBusNotifier::post(const Notification& notification,
                        std::function<void(std::optional<std::uint32_t> id)> posted) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    // The desktop's own sound for a new notification, from its sound theme.
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    call << m_applicationName << uint(0) << QString() << QString::fromStdString(notification.title)
         << QString::fromStdString(notification.body)
         << QStringList{QStringLiteral("default"), QStringLiteral("Show in Files")} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [posted = std::move(posted)](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        done->deleteLater();
        if (!posted) return;
        if (reply.isError()) {
            posted(std::nullopt);
        } else {
            posted(reply.value());
        }
    });
}

void DBusNotifier::setActivationHandler(std::function<void(std::uint32_t id)> handler) {
    m_handler = std::move(handler);
}

void DBusNotifier::onActionInvoked(uint id, const QString& actionKey) {
    if (actionKey == QStringLiteral("default") && m_handler) m_handler(id);
}

DBusLauncher::DBusLauncher(QString desktopFileName)
    : m_applicationURI(QStringLiteral("application://") + desktopFileName) {}

void DBusLauncher::setProgress(double fraction) { update(std::clamp(fraction, 0.0, 1.0), true); }

void DBusLauncher::clearProgress() { update(0, false); }

void DBusLauncher::update(double fraction, bool visible) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/quorvian/kestrelcapture/launcher"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), fraction);
    properties.insert(QStringLiteral("progress-visible"), visible);
    signal << m_applicationURI << properties;
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace platform
