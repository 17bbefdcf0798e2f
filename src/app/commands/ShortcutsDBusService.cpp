#include "app/commands/ShortcutsDBusService.h"

#include <string>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QPointer>

#include "app/commands/ShortcutsActions.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

namespace app {

namespace {

QString errorName(KestrelcaptureIntentError error) {
    return QStringLiteral("com.quorvian.kestrelcapture.Error.") +
           QString::fromLatin1(caseName(error).data(), qsizetype(caseName(error).size()));
}

QDBusMessage errorReply(const QDBusMessage& call, KestrelcaptureIntentError error) {
    const auto text = describe(error);
    return call.createErrorReply(errorName(error),
                                 QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// Replies to a call that waits for a file, once the file (or the failure) is known.
auto sendFileReply(QDBusConnection connection, QDBusMessage call) {
    return [connection, call](ShortcutsActions::FileResult result) mutable {
        connection.send(result ? call.createReply(QString::fromStdString(result->string()))
                               : errorReply(call, result.error()));
    };
}

}  // namespace

ShortcutsDBusService::ShortcutsDBusService(ShortcutsActions& actions, QObject* parent)
    : QObject(parent), m_actions(actions) {}

bool ShortcutsDBusService::publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        foundation::log::notice("No session bus; the automation actions are not published");
        return false;
    }
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this,
                            QDBusConnection::ExportAllSlots)) {
        foundation::log::notice("Couldn't publish the automation actions on the session bus");
        return false;
    }
    const QString service = QString::fromLatin1(foundation::bundleIdentifier());
    if (!bus.registerService(service)) {
        foundation::log::notice("The session bus name " + service.toStdString() +
                                " is taken; the automation actions are not published");
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return false;
    }
    return true;
}

QString ShortcutsDBusService::TakeFullScreenScreenshot() {
    setDelayedReply(true);
    m_actions.takeFullScreenScreenshot(sendFileReply(connection(), message()));
    return {};
}

QString ShortcutsDBusService::TakeWindowScreenshot() {
    setDelayedReply(true);
    m_actions.takeWindowScreenshot(sendFileReply(connection(), message()));
    return {};
}

QString ShortcutsDBusService::TakeAreaScreenshot() {
    setDelayedReply(true);
    m_actions.takeAreaScreenshot(sendFileReply(connection(), message()));
    return {};
}

QString ShortcutsDBusService::CaptureText() {
    setDelayedReply(true);
    // The caller's reply deadline is its own and the bus doesn't say when it passes, but a
    // caller that gave up (a script whose gdbus timed out) leaves the bus: its overlay is
    // then cancelled instead of waiting for nobody.
    QDBusConnection bus = connection();
    const QString caller = message().service();
    auto* watcher = new QDBusServiceWatcher(caller, bus,
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    const QPointer<QDBusServiceWatcher> watch(watcher);
    const auto call = m_actions.captureText(
        [bus, call = message(), watch](ShortcutsActions::TextResult result) mutable {
            if (watch) watch->deleteLater();
            bus.send(result ? call.createReply(QString::fromStdString(*result))
                            : errorReply(call, result.error()));
        });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this, watcher, call] {
        watcher->disconnect(this);
        m_actions.abandonCaptureText(call);
    });
    // It may have left before the watch began.
    if (bus.interface() && !bus.interface()->isServiceRegistered(caller).value()) {
        m_actions.abandonCaptureText(call);
    }
    return {};
}

void ShortcutsDBusService::StartScreenRecording() {
    if (auto result = m_actions.startScreenRecording(); !result) {
        sendErrorReply(errorName(result.error()),
                       QString::fromUtf8(describe(result.error()).data()));
    }
}

void ShortcutsDBusService::StopScreenRecording() {
    if (auto result = m_actions.stopScreenRecording(); !result) {
        sendErrorReply(errorName(result.error()),
                       QString::fromUtf8(describe(result.error()).data()));
    }
}

void ShortcutsDBusService::ToggleScreenRecording() {
    if (auto result = m_actions.toggleScreenRecording(); !result) {
        sendErrorReply(errorName(result.error()),
                       QString::fromUtf8(describe(result.error()).data()));
    }
}

}  // namespace app
