#include "platform/fake/FakeWorkspace.h"

#include <fstream>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

FakeWorkspace::FakeWorkspace(fs::path trashFolder) : m_trashFolder(std::move(trashFolder)) {}

void FakeWorkspace::refuseToTrash(const fs::path& path, std::string description) {
    m_refused[path.lexically_normal()] = std::move(description);
}

std::expected<fs::path, TrashError> FakeWorkspace::moveToTrash(const fs::path& item) {
    const auto refused = m_refused.find(item.lexically_normal());
    if (refused != m_refused.end()) return std::unexpected(TrashError{refused->second});

    std::error_code error;
    // Worded as the desktop's Trash words it: the user reads it.
    if (!fs::exists(fs::symlink_status(item, error))) {
        return std::unexpected(TrashError{"The file “" + item.filename().string() + "” doesn’t exist."});
    }
    fs::create_directories(m_trashFolder / "files", error);
    fs::create_directories(m_trashFolder / "info", error);
    std::string name = item.filename().string();
    for (int n = 2; fs::exists(m_trashFolder / "files" / name); ++n) {
        name = item.stem().string() + "." + std::to_string(n) + item.extension().string();
    }
    const fs::path destination = m_trashFolder / "files" / name;
    fs::rename(item, destination, error);
    if (error) return std::unexpected(TrashError{error.message()});
    std::ofstream(m_trashFolder / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=" << item.string() << "\n";
    m_trashed.push_back(item);
    return destination;
}

std::expected<void, TrashError> FakeWorkspace::restoreFromTrash(const fs::path& inTrash, const fs::path& original) {
    std::error_code error;
    // A link there, even a dangling one, holds the place too.
    if (fs::exists(fs::symlink_status(original, error))) return std::unexpected(TrashError{"Something else is there now."});
    fs::rename(inTrash, original, error);
    if (error) return std::unexpected(TrashError{error.message()});
    fs::remove(m_trashFolder / "info" / (inTrash.filename().string() + ".trashinfo"), error);
    m_restored.push_back(original);
    return {};
}

}  // namespace platform
