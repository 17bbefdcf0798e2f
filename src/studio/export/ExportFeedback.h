#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "foundation/BackgroundTask.h"
#include "foundation/Uuid.h"
#include "platform/Launcher.h"
#include "platform/Notifier.h"
#include "platform/Workspace.h"

namespace studio {

// One progress bar on the program's taskbar entry for every running export, render and
// upload together: the plain mean of their fractions. Main thread only; one per program.
class DockExportProgressCoordinator {
public:
    explicit DockExportProgressCoordinator(platform::Launcher& launcher) : m_launcher(launcher) {}

    // Registers a new piece of work at 0 and shows the bar; returns its id.
    foundation::Uuid begin();
    // Clamped to 0 … 1. A report for an id that isn't registered (never was, or has ended)
    // changes nothing, so late reports of finished work can't bring the bar back.
    void setProgress(double fraction, const foundation::Uuid& id);
    // On success, failure and cancellation alike. Refreshes only when the id was registered;
    // the bar goes when the last piece of work ends.
    void end(const foundation::Uuid& id);

    // A progress callback for work on another thread: each report reaches setProgress() on
    // the main thread through `poster`. The coordinator must outlive the work.
    std::function<void(double)> reporter(const foundation::Uuid& id, foundation::MainThreadPoster& poster);

    const std::map<foundation::Uuid, double>& progressByTask() const { return m_progressByTask; }

private:
    void refresh();

    platform::Launcher& m_launcher;
    std::map<foundation::Uuid, double> m_progressByTask;
};

// The notification's title for a saved file, by its extension in any case: "GIF exported"
// for GIF and animated PNG, "Sound exported" for M4A and WAV, else "Video exported".
std::string exportNotificationTitle(const std::filesystem::path& file);
// "<file name> has been saved."
std::string exportNotificationBody(const std::filesystem::path& file);

// Announces saved exports and shows the file in the file manager when its notification is
// clicked (its folder when the file has gone meanwhile). Which file a notification names stays
// in the program, keyed by the desktop's id: nothing the notification service sends names a
// file. Main thread only; one per program.
class RecordingExportNotifications {
public:
    RecordingExportNotifications(platform::Notifier& notifier, platform::Workspace& workspace);

    void postExportNotification(const std::filesystem::path& file);

private:
    platform::Notifier& m_notifier;
    platform::Workspace& m_workspace;
    std::map<std::uint32_t, std::filesystem::path> m_files;
};

// Shows the file selected in the file manager; when it no longer exists, the folder that held it.
void revealExportedFile(platform::Workspace& workspace, const std::filesystem::path& file);

}  // namespace studio
