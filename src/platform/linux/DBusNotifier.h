#pragma once

#include <QObject>

#include "platform/Launcher.h"
#include "platform/Notifier.h"

namespace platform {

// Notifications through the desktop's org.freedesktop.Notifications service on the session
// bus, each with a "default" action; its ActionInvoked signal reports the click. Posting is
// asynchronous, so a slow or missing service never holds up the program.
class DBusNotifier final : public QObject, public Notifier {
    Q_OBJECT

public:
    // `applicationName` names the sender in the desktop's list.
    explicit DBusNotifier(QString applicationName, QObject* parent = nullptr);

    void post(const Notification& notification,
              std::function<void(std::optional<std::uint32_t> id)> posted) override;
    void setActivationHandler(std::function<void(std::uint32_t id)> handler) override;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);

private:
    QString m_applicationName;
    std::function<void(std::uint32_t)> m_handler;
};

// The taskbar progress of the launcher-entry protocol: an "Update" signal on the session bus
// naming the program's desktop file, with "progress" and "progress-visible".
class DBusLauncher final : public Launcher {
public:
    // `desktopFileName` as "com.example.app.desktop".
    explicit DBusLauncher(QString desktopFileName);

    void setProgress(double fraction) override;
    void clearProgress() override;

private:
    void update(double fraction, bool visible);

    QString m_applicationURI;
};

}  // namespace platform
