#include "studio/export/ExportFeedback.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace studio {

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

RecordingExportNotificationDelegate::RecordingExportNotificationDelegate(platform::Notifier& notifier,
                                                                         platform::Workspace& workspace)
    : m_notifier(notifier), m_workspace(workspace) {
    m_notifier.setActivationHandler([this](std::uint32_t id) {
        const auto found = m_files.find(id);
        if (found != m_files.end()) revealExportedFile(m_workspace, found->second);
    });
}

void RecordingExportNotificationDelegate::postExportNotification(const std::filesystem::path& file) {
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
        workspace.openFolder(file.parent_path());
    }
}

}  // namespace studio
