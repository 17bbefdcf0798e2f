#include "app/AppDelegate.h"

#include <utility>

#include "app/commands/URLCommands.h"
#include "capture/ScreenRecorderLink.h"
#include "foundation/Clock.h"

namespace app {

LaunchSurface launchSurface(const LaunchFacts& facts) {
    if (facts.startedInBackground || facts.openedFiles) return LaunchSurface::nothing;
    return facts.isFirstLaunch ? LaunchSurface::firstRunNotice : LaunchSurface::library;
}

AppDelegate::AppDelegate(Services services) : m_services(std::move(services)) {}

void AppDelegate::handleOpenedURLs(const std::vector<QUrl>& urls) {
    std::vector<QUrl> files;
    for (const QUrl& url : urls) {
        if (isCommandURL(url)) {
            m_services.routeCommand(url);
        } else {
            files.push_back(url);
        }
    }
    if (files.empty()) return;
    m_openedFilesAtLaunch = true;
    if (m_onOpenFiles) {
        m_onOpenFiles(files);
    } else {
        m_pendingOpenURLs.insert(m_pendingOpenURLs.end(), files.begin(), files.end());
    }
}

void AppDelegate::setOnOpenFiles(std::function<void(const std::vector<QUrl>&)> onOpenFiles) {
    m_onOpenFiles = std::move(onOpenFiles);
    if (!m_onOpenFiles || m_pendingOpenURLs.empty()) return;
    const std::vector<QUrl> pending = std::exchange(m_pendingOpenURLs, {});
    m_onOpenFiles(pending);
}

void AppDelegate::handleReopen() {
    if (const auto dismissed = m_services.lastOutsideClickDismissal()) {
        const double since = m_services.clock.now().secondsSinceReferenceDate() -
                             dismissed->secondsSinceReferenceDate();
        if (since < kReopenGrace) return;
    }
    m_services.openLibrary();
}

void AppDelegate::finishLaunch(LaunchFacts facts) {
    facts.openedFiles = facts.openedFiles || m_openedFilesAtLaunch;
    switch (launchSurface(facts)) {
        case LaunchSurface::nothing:
            return;
        case LaunchSurface::firstRunNotice:
            m_services.showFirstRunNotice();
            return;
        case LaunchSurface::library:
            m_services.openLibrary();
            return;
    }
}

bool AppDelegate::confirmQuit() {
    if (m_isQuitting || m_isEndingWithoutAsking) return true;
    if (m_isAsking) return false;
    m_services.flushPendingDrafts();
    if (m_services.recorder.state() == capture::ScreenRecordingState::idle) {
        m_services.terminate();
        return true;
    }
    m_isAsking = true;
    const auto choice = m_services.askToFinishRecording();
    m_isAsking = false;
    // A termination signal while the question was open has begun the quit already.
    if (m_isQuitting || m_isEndingWithoutAsking) return true;
    if (choice != QuitWhileRecordingChoice::finishAndQuit) return false;
    m_isQuitting = true;
    // The recording may have ended while the question was open.
    if (m_services.recorder.state() == capture::ScreenRecordingState::idle) {
        replyAfterSaving(std::nullopt);
        return true;
    }
    m_services.recorder.finishForQuit(
        [this](std::optional<std::filesystem::path> session) { replyAfterSaving(session); });
    return true;
}

void AppDelegate::quitWithoutAsking() {
    if (m_isEndingWithoutAsking) return;
    m_isEndingWithoutAsking = true;
    m_services.flushPendingDrafts();
    m_services.keepUnsavedEditorEdits();
    // The user's quit is waiting for the recorder already: the end comes with its save.
    if (m_isQuitting) return;
    m_isQuitting = true;
    if (m_services.recorder.state() == capture::ScreenRecordingState::idle) {
        m_services.terminate();
        return;
    }
    m_services.recorder.finishForQuit(
        [this](std::optional<std::filesystem::path> session) { replyAfterSaving(session); });
}

void AppDelegate::replyAfterSaving(std::optional<std::filesystem::path> session) {
    if (session) m_services.addRecordingToHistory(*session);
    m_isQuitting = false;
    m_services.terminate();
}

}  // namespace app
