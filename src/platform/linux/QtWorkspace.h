#pragma once

#include "platform/Workspace.h"

namespace platform {

// The freedesktop Trash through QFile::moveToTrash (the home Trash under $XDG_DATA_HOME, or a
// volume's own Trash), and the file manager through its D-Bus "ShowItems" call, with the
// folder opened by the desktop's default handler (xdg-open) when no file manager answers; when
// that fails too, the show failure is reported. Needs a QGuiApplication.
class QtWorkspace final : public Workspace {
public:
    [[nodiscard]] std::expected<std::filesystem::path, TrashError> moveToTrash(
        const std::filesystem::path& item) override;
    [[nodiscard]] std::expected<void, TrashError> restoreFromTrash(
        const std::filesystem::path& inTrash, const std::filesystem::path& original) override;
    void showInFiles(const std::filesystem::path& file) override;
    void showInFiles(const std::vector<std::filesystem::path>& files) override;
};

}  // namespace platform
