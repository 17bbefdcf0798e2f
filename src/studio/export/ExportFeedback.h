#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "foundation/BackgroundTask.h"
#include "foundation/Uuid.h"
#include "platform/DockExportProgressCoordinator.h"
#include "platform/Notifier.h"
#include "platform/Workspace.h"

namespace studio {

// The taskbar progress every export, render and upload shares.
using DockExportProgressCoordinator = platform::DockExportProgressCoordinator;

// The notification's title for a saved file, by its extension in any case: "GIF exported"
// for GIF and animated PNG, "Sound exported" for M4A and WAV, else "Video exported".
std::string exportNotificationTitle(const std::filesystem::path& file);
// "<file name> has been saved."
std::string exportNotificationBody(const std::filesystem::path& file);

// Announces saved exports and shows the file in the file manager when its notification is
// clicked (its folder when the file has gone meanwhile). Which file a notification names stays
// in the program, keyed by the desktop's id: nothing the notification service sends names a
// file. Main thread only; one per program.
class RecordingExportNotificationDelegate {
public:
    RecordingExportNotificationDelegate(platform::Notifier& notifier, platform::Workspace& workspace);

    void postExportNotification(const std::filesystem::path& file);

private:
    platform::Notifier& m_notifier;
    platform::Workspace& m_workspace;
    std::map<std::uint32_t, std::filesystem::path> m_files;
};

// Shows the file selected in the file manager; when it no longer exists, opens the folder that
// held it.
void revealExportedFile(platform::Workspace& workspace, const std::filesystem::path& file);

}  // namespace studio
