#include "library/HistoryRecovery.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/TempFolder.h"
#include "library/HistoryFiles.h"
#include "library/KeptCaptures.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"

namespace library {

namespace fs = std::filesystem;

namespace {

// Takes group and other access from `path` (never through a link), so a folder becomes 0700
// and a file 0600 at most: true when it had any.
bool makePrivate(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return false;
    if ((info.st_mode & 077) == 0) return false;
    return ::chmod(path.c_str(), info.st_mode & 07700) == 0;
}

std::size_t makeFilesPrivate(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : foundation::folderEntries(folder)) {
        std::error_code ignored;
        if (entry.is_symlink(ignored)) continue;
        // Only what has access for others is touched: one lstat per file, no write.
        const auto permissions = entry.symlink_status(ignored).permissions();
        if ((permissions & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none) continue;
        if (makePrivate(entry.path())) ++count;
    }
    return count;
}

// A file a capture left in a private temp folder: a picture under a capture's name, whole
// enough that its size can be read.
bool isCaptureFile(const fs::path& file) {
    const std::string name = file.filename().string();
    if (!name.starts_with("Kestrel Capture ") && !name.starts_with("Kestrelcapture_")) return false;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)) || fs::file_size(file, error) == 0 || error) {
        return false;
    }
    return isPictureFile(file) && imagePixelSize(file).has_value();
}

// Moves the captures out of the temp folders of processes that no longer run; a folder is
// removed once nothing of it is left to keep.
std::size_t recoverAbandonedTempFolders() {
    std::size_t moved = 0;
    for (auto& folder : foundation::abandonedTempFolders()) {
        bool keepFolder = false;
        std::error_code error;
        for (const auto& entry : foundation::folderEntries(folder.path(), error)) {
            if (!isCaptureFile(entry.path())) continue;
            if (const auto made = foundation::createPrivateFolders(historyFolderURL())) {
                foundation::log::notice("Couldn't recover a capture from " + folder.path().string() + ": " +
                                        made.message());
                keepFolder = true;
                break;
            }
            const fs::path destination = uniqueFileURL(entry.path().filename().string(), historyFolderURL());
            if (auto done = foundation::moveFile(entry.path(), destination); !done) {
                foundation::log::notice("Couldn't recover a capture from " + folder.path().string() + ": " +
                                        done.error().description);
                keepFolder = true;
                continue;
            }
            makePrivate(destination);
            ++moved;
        }
        if (error) keepFolder = true;
        if (!keepFolder) folder.remove();
    }
    if (moved > 0) {
        foundation::log::notice("Captures recovered from temporary folders left by an earlier run: " +
                                std::to_string(moved));
    }
    return moved;
}

// Index writes and copies cut short leave hidden files ("/.history.json.XXXXXX",
// "History/.name.png.<UUID>"); no writer runs before launch ends, so they are parts.
void removeCutShortWrites() {
    for (const auto& entry : foundation::folderEntries(foundation::storageRoot())) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (name.starts_with(".history.json.") && !entry.is_symlink(ignored) && entry.is_regular_file(ignored)) {
            fs::remove(entry.path(), ignored);
        }
    }
    for (const auto& entry : foundation::folderEntries(historyFolderURL())) {
        std::error_code ignored;
        if (entry.path().filename().string().starts_with('.') && !entry.is_symlink(ignored) &&
            entry.is_regular_file(ignored)) {
            fs::remove(entry.path(), ignored);
        }
    }
}

}  // namespace

std::size_t makeStoragePrivate() {
    const fs::path root = foundation::storageRoot();
    std::size_t count = 0;
    for (const fs::path& folder : {root, root / "Recordings"}) {
        if (makePrivate(folder)) ++count;
    }
    for (const auto& entry : foundation::folderEntries(root)) {
        const std::string name = entry.path().filename().string();
        if (name == "history.json" || name.starts_with("history-unreadable-")) {
            if (makePrivate(entry.path())) ++count;
        }
    }
    // Every file written into these folders since they were made private is 0600 already, so
    // their files are gone through once, when the folder itself was open to others (storage
    // from an earlier version), not at every launch.
    for (const fs::path& folder : {historyFolderURL(), keptCapturesFolder()}) {
        if (makePrivate(folder)) count += 1 + makeFilesPrivate(folder);
    }
    return count;
}

HistoryRecoveryReport recoverHistoryAtLaunch(ScreenshotHistoryStore& store) {
    HistoryRecoveryReport report;
    report.tightened = makeStoragePrivate();
    report.recoveredFromTemp = recoverAbandonedTempFolders();
    removeCutShortWrites();
    if (auto indexed = store.indexUnlistedFiles()) report.indexed = *indexed;
    return report;
}

}  // namespace library
