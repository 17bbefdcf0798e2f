#include "studio/export/ExportFeedback.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace studio {

foundation::Uuid DockExportProgressCoordinator::begin() {
    const foundation::Uuid id = foundation::Uuid::make();
    m_progressByTask[id] = 0;
    refresh();
    return id;
}

void DockExportProgressCoordinator::setProgress(double fraction, const foundation::Uuid& id) {
    const auto found = m_progressByTask.find(id);
    if (found == m_progressByTask.end()) return;
    found->second = fraction > 0 ? std::min(fraction, 1.0) : 0.0;  // NaN counts as 0
    refresh();
}

void DockExportProgressCoordinator::end(const foundation::Uuid& id) {
    if (m_progressByTask.erase(id) > 0) refresh();
}

std::function<void(double)> DockExportProgressCoordinator::reporter(const foundation::Uuid& id,
                                                                    foundation::MainThreadPoster& poster) {
    return [this, id, &poster](double fraction) { poster.post([this, id, fraction] { setProgress(fraction, id); }); };
}

void DockExportProgressCoordinator::refresh() {
    if (m_progressByTask.empty()) {
        m_launcher.clearProgress();
        return;
    }
    double sum = 0;
    for (const auto& [id, fraction] : m_progressByTask) sum += fraction;
    m_launcher.setProgress(sum / double(m_progressByTask.size()));
}

std::string exportNotificationTitle(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".gif" || extension == ".png") return "GIF exported";
    if (extension == ".m4a" || extension == ".wav") return "Sound exported";
    return "Video exported";
}

std::string exportNotificationBody(const std::filesystem::path& file) {
    return file.filename().string() + " has been saved.";
}

RecordingExportNotifications::RecordingExportNotifications(platform::Notifier& notifier, platform::Workspace& workspace)
    : m_notifier(notifier), m_workspace(workspace) {
    m_notifier.setActivationHandler([this](std::uint32_t id) {
        const auto found = m_files.find(id);
        if (found != m_files.end()) revealExportedFile(m_workspace, found->second);
    });
}

void RecordingExportNotifications::postExportNotification(const std::filesystem::path& file) {
    m_notifier.post({exportNotificationTitle(file), exportNotificationBody(file)},
                    [this, file](std::optional<std::uint32_t> id) {
                        if (id) m_files[*id] = file;
                    });
}

void revealExportedFile(platform::Workspace& workspace, const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        workspace.showInFiles(file);
    } else {
        workspace.showInFiles(file.parent_path());
    }
}

}  // namespace studio
