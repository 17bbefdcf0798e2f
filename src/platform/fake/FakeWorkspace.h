#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Workspace.h"

namespace platform {

// A Trash in a folder of the test's choosing: moveToTrash() renames the item into
// `<trashFolder>/files` and writes a matching ".trashinfo" under `<trashFolder>/info`, as the
// desktop does. Knobs: refuse the move of one path, no file manager; records every call.
class FakeWorkspace final : public Workspace {
public:
    explicit FakeWorkspace(std::filesystem::path trashFolder);

    // Every later move of `path` fails with `description`.
    void refuseToTrash(const std::filesystem::path& path, std::string description = "Permission denied");

    [[nodiscard]] std::expected<std::filesystem::path, TrashError> moveToTrash(
        const std::filesystem::path& item) override;
    [[nodiscard]] std::expected<void, TrashError> restoreFromTrash(
        const std::filesystem::path& inTrash, const std::filesystem::path& original) override;
    void showInFiles(const std::filesystem::path& file) override {
        m_shown.push_back(file);
        if (!m_hasFileManager) reportShowFailure(file.parent_path());
    }
    void showInFiles(const std::vector<std::filesystem::path>& files) override {
        m_shownTogether.push_back(files);
        if (!m_hasFileManager && !files.empty()) reportShowFailure(files.front().parent_path());
    }
    // Without one, every showInFiles() is reported as failed (after it is recorded).
    void setHasFileManager(bool has) { m_hasFileManager = has; }

    [[nodiscard]] const std::vector<std::filesystem::path>& trashed() const { return m_trashed; }
    [[nodiscard]] const std::vector<std::filesystem::path>& restored() const { return m_restored; }
    [[nodiscard]] const std::vector<std::filesystem::path>& shownInFiles() const { return m_shown; }
    // Every list of files shown together in one window, oldest first.
    [[nodiscard]] const std::vector<std::vector<std::filesystem::path>>& shownTogether() const {
        return m_shownTogether;
    }
    [[nodiscard]] const std::filesystem::path& trashFolder() const { return m_trashFolder; }

private:
    std::filesystem::path m_trashFolder;
    bool m_hasFileManager = true;
    std::map<std::filesystem::path, std::string> m_refused;
    std::vector<std::filesystem::path> m_trashed;
    std::vector<std::filesystem::path> m_restored;
    std::vector<std::filesystem::path> m_shown;
    std::vector<std::vector<std::filesystem::path>> m_shownTogether;
};

}  // namespace platform
