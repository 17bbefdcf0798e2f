#include "app/commands/ShortcutsDBusService.h"

#include <filesystem>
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

// Replies to a call once its result is known (`text` of the value, or the error) and ends
// the watch on its caller, if any.
template <typename Result, typename Text>
auto sendReply(QDBusConnection bus, QDBusMessage call, QPointer<QDBusServiceWatcher> watch,
               Text text) {
    return [bus, call, watch, text](Result result) mutable {
        if (watch) watch->deleteLater();
        bus.send(result ? call.createReply(text(*result)) : errorReply(call, result.error()));
    };
}

auto sendFileReply(QDBusConnection bus, QDBusMessage call,
                   QPointer<QDBusServiceWatcher> watch = {}) {
    return sendReply<ShortcutsActions::FileResult>(
        std::move(bus), std::move(call), std::move(watch),
        [](const std::filesystem::path& file) { return QString::fromStdString(file.string()); });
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

QDBusServiceWatcher* ShortcutsDBusService::watchCaller() {
    return new QDBusServiceWatcher(message().service(), connection(),
                                   QDBusServiceWatcher::WatchForUnregistration, this);
}

void ShortcutsDBusService::abandonWhenCallerLeaves(QDBusServiceWatcher* watcher,
                                                   ShortcutsActions::Call call) {
    // The caller's reply deadline is its own and the bus doesn't say when it passes, but a
    // caller that gave up (a script whose gdbus timed out) leaves the bus: its overlay is
    // then cancelled instead of waiting for nobody.
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this, watcher, call] {
        watcher->disconnect(this);
        m_actions.abandon(call);
    });
    // It may have left before the watch began.
    QDBusConnection bus = connection();
    if (bus.interface() && !bus.interface()->isServiceRegistered(message().service()).value()) {
        m_actions.abandon(call);
    }
}

QString ShortcutsDBusService::TakeWindowScreenshot() {
    setDelayedReply(true);
    auto* watcher = watchCaller();
    abandonWhenCallerLeaves(
        watcher, m_actions.takeWindowScreenshot(sendFileReply(connection(), message(), watcher)));
    return {};
}

QString ShortcutsDBusService::TakeAreaScreenshot() {
    setDelayedReply(true);
    auto* watcher = watchCaller();
    abandonWhenCallerLeaves(
        watcher, m_actions.takeAreaScreenshot(sendFileReply(connection(), message(), watcher)));
    return {};
}

QString ShortcutsDBusService::CaptureText() {
    setDelayedReply(true);
    auto* watcher = watchCaller();
    const auto call = m_actions.captureText(sendReply<ShortcutsActions::TextResult>(
        connection(), message(), watcher,
        [](const std::string& text) { return QString::fromStdString(text); }));
    abandonWhenCallerLeaves(watcher, call);
    return {};
}

void ShortcutsDBusService::answerWhenDone(
    const std::function<ShortcutsActions::EmptyResult(std::function<void()> answer)>& action) {
    setDelayedReply(true);
    QDBusConnection bus = connection();
    const QDBusMessage call = message();
    if (auto result = action([bus, call]() mutable { bus.send(call.createReply()); }); !result) {
        bus.send(errorReply(call, result.error()));
    }
}

void ShortcutsDBusService::StartScreenRecording() {
    answerWhenDone([this](std::function<void()> answer) {
        return m_actions.startScreenRecording(std::move(answer));
    });
}

void ShortcutsDBusService::StopScreenRecording() {
    if (auto result = m_actions.stopScreenRecording(); !result) {
        sendErrorReply(errorName(result.error()),
                       QString::fromUtf8(describe(result.error()).data()));
    }
}

void ShortcutsDBusService::ToggleScreenRecording() {
    answerWhenDone([this](std::function<void()> answer) {
        return m_actions.toggleScreenRecording(std::move(answer));
    });
}

}  // namespace app
