#include "app/UpdaterManager.h"

#include "platform/Updater.h"

namespace app {

UpdaterManager::UpdaterManager(platform::Updater& updater, QObject* parent)
    : QObject(parent), m_updater(updater) {
    connect(&m_updater, &platform::Updater::canCheckForUpdatesChanged, this,
            &UpdaterManager::setCanCheckForUpdates);
    setCanCheckForUpdates(m_updater.canCheckForUpdates());
}

void UpdaterManager::startUpdater() {
    if (m_started) return;
    m_started = true;
    m_updater.start();
}

void UpdaterManager::checkForUpdates() {
    if (!m_canCheckForUpdates) return;
    m_updater.checkForUpdates();
}

void UpdaterManager::setCanCheckForUpdates(bool canCheck) {
    if (m_canCheckForUpdates == canCheck) return;
    m_canCheckForUpdates = canCheck;
    emit canCheckForUpdatesChanged();
}

}  // namespace app
