#pragma once

#include <QObject>

namespace platform {
class Updater;
}

namespace app {

// Mirrors the update service for the settings: whether the user can ask for a check now, kept
// in step with the service from construction on. The launch sequence starts the service once.
// Main thread only.
class UpdaterManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // `updater` must outlive the manager.
    explicit UpdaterManager(platform::Updater& updater, QObject* parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // Starts the service; later calls do nothing.
    void startUpdater();
    // The user's check; does nothing while no check is possible.
    void checkForUpdates();

signals:
    void canCheckForUpdatesChanged();

private:
    void setCanCheckForUpdates(bool canCheck);

    platform::Updater& m_updater;
    bool m_canCheckForUpdates = false;
    bool m_started = false;
};

}  // namespace app
