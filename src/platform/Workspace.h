#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Why a file couldn't be moved to the Trash or put back.
struct TrashError {
    std::string description;  // a sentence for the user
};

// The desktop's file places: the Trash and the file manager. The Trash calls are plain file
// operations and may run on any thread (a large recording is moved off the main thread);
// showInFiles() on the main thread only.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Moves a file or folder to the user's Trash (the freedesktop Trash: the item under
    // "files", its ".trashinfo" under "info"). Returns where the item now lies in the Trash.
    // On failure nothing was moved and no ".trashinfo" is left behind.
    [[nodiscard]] virtual std::expected<std::filesystem::path, TrashError> moveToTrash(
        const std::filesystem::path& item) = 0;
    // Puts an item moved by moveToTrash() back where it was and removes its ".trashinfo".
    // Fails when something else took the original place meanwhile.
    [[nodiscard]] virtual std::expected<void, TrashError> restoreFromTrash(
        const std::filesystem::path& inTrash, const std::filesystem::path& original) = 0;
    // Opens a file manager window with exactly this file selected (its folder when the file
    // manager can't select).
    virtual void showInFiles(const std::filesystem::path& file) = 0;
    // One file manager window with all these files and folders selected together.
    virtual void showInFiles(const std::vector<std::filesystem::path>& files) = 0;
    // Opens `folder` itself in the desktop's handler for folders (the file manager).
    virtual void openFolder(const std::filesystem::path& folder) = 0;

    // What the program says when showInFiles() could start no file manager at all: called on
    // the main thread with the folder that was to be shown. Without one nothing is said. A call
    // takes the handler set when it is made, also for a failure found later.
    using ShowFailure = std::function<void(const std::filesystem::path& folder)>;
    void setShowFailure(ShowFailure handler) { m_showFailure = std::move(handler); }

    // While one lives, the calls made go without the handler: for a file the program shows of
    // itself once it has saved it, where no file manager is no failure of the save.
    class UntoldShowFailures {
    public:
        explicit UntoldShowFailures(Workspace& workspace)
            : m_workspace(workspace), m_kept(std::exchange(workspace.m_showFailure, {})) {}
        ~UntoldShowFailures() { m_workspace.m_showFailure = std::move(m_kept); }
        UntoldShowFailures(const UntoldShowFailures&) = delete;
        UntoldShowFailures& operator=(const UntoldShowFailures&) = delete;

    private:
        Workspace& m_workspace;
        ShowFailure m_kept;
    };

protected:
    void reportShowFailure(const std::filesystem::path& folder) const {
        if (m_showFailure) m_showFailure(folder);
    }
    const ShowFailure& showFailure() const { return m_showFailure; }

private:
    ShowFailure m_showFailure;
};

}  // namespace platform
